#include "progress/c_player_prefs.h"

#include <array>
#include <unordered_map>

#include "platform/crypto.h"
#include "platform/log.h"
#include "platform/prefs_store.h"
#include "progress/common_const.h"
#include "progress/number_text.h"

namespace orbrail {
namespace {

// Key and initialisation vector derived for one per-key password.
struct CipherKey {
    std::array<std::uint8_t, 32> key;
    std::array<std::uint8_t, 16> iv;
};

constexpr int kDerivationRounds = 1000;

struct State {
    std::shared_ptr<PrefsStore> store = std::make_shared<MemoryPrefsStore>();
    PrefsSecrets secrets = PrefsSecrets::Defaults();
    bool useRijndael = CommonConst::ENCRYPTION_PREFS;
    // One derived cipher per password, for the rest of the process.
    std::unordered_map<std::string, CipherKey> ciphers;
};

State& TheState() {
    static State state;
    return state;
}

const CipherKey& CipherFor(const std::string& password) {
    auto& ciphers = TheState().ciphers;
    if (auto it = ciphers.find(password); it != ciphers.end()) return it->second;
    const auto& salt = TheState().secrets.derivationSalt;
    const Crypto::Bytes derived =
        Crypto::Pbkdf2HmacSha1(Crypto::AsBytes(password), salt, kDerivationRounds, 48);
    CipherKey cipher{};
    std::copy(derived.begin(), derived.begin() + 32, cipher.key.begin());
    std::copy(derived.begin() + 32, derived.end(), cipher.iv.begin());
    return ciphers.emplace(password, cipher).first->second;
}

void LogUnreadable(std::string_view key, std::string_view why) {
    Debug::Log("CPlayerPrefs: \"" + std::string(key) + "\" is unreadable (" + std::string(why) +
               "); the default is used");
}

bool Report(std::string_view key, const StoreStatus& status) {
    if (!status) {
        Debug::Log("CPlayerPrefs: \"" + std::string(key) + "\" was not written (" + status.error +
                   "); the previous value stays");
    }
    return status.ok;
}

std::string PlainKindText(const PrefValue& value) {
    return std::string("stored as a plain ") + KindName(KindOf(value));
}

// The value's text under the current cipher mode: nothing when absent or unreadable (the
// latter logged).
std::optional<std::string> ReadText(std::string_view key) {
    const auto value = TheState().store->Get(key);
    if (!value) return std::nullopt;
    if (TheState().useRijndael) {
        std::string error;
        auto text = CPlayerPrefs::DecryptEntry(key, error);
        if (!text) LogUnreadable(key, error);
        return text;
    }
    if (const auto* text = std::get_if<std::string>(&*value)) return *text;
    LogUnreadable(key, PlainKindText(*value) + ", not a text");
    return std::nullopt;
}

template <class T, class Parse>
std::optional<T> ReadParsed(std::string_view key, Parse parse, const char* what) {
    auto text = ReadText(key);
    if (!text) return std::nullopt;
    auto value = parse(*text);
    if (!value) LogUnreadable(key, std::string("not ") + what);
    return value;
}

// The int of an entry: parsed from the deciphered text with the cipher on, the plain int
// entry with it off.
std::optional<int> ReadInt(std::string_view key) {
    if (TheState().useRijndael) {
        return ReadParsed<int>(key, NumberText::ToInt, "a decimal integer");
    }
    const auto value = TheState().store->Get(key);
    if (!value) return std::nullopt;
    if (const int* i = std::get_if<int>(&*value)) return *i;
    LogUnreadable(key, std::string("stored as a ") + KindName(KindOf(*value)) + ", not an int");
    return std::nullopt;
}

}  // namespace

void CPlayerPrefs::SetStore(std::shared_ptr<PrefsStore> store) {
    TheState().store = store ? std::move(store) : std::make_shared<MemoryPrefsStore>();
}

PrefsStore& CPlayerPrefs::Store() {
    return *TheState().store;
}

void CPlayerPrefs::SetSecrets(const PrefsSecrets& secrets) {
    TheState().secrets = secrets;
    TheState().ciphers.clear();
}

const PrefsSecrets& CPlayerPrefs::Secrets() {
    return TheState().secrets;
}

bool CPlayerPrefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}

void CPlayerPrefs::DeleteKey(std::string_view key) {
    Store().DeleteKey(key);
}

void CPlayerPrefs::DeleteAll() {
    Store().DeleteAll();
}

bool CPlayerPrefs::Save() {
    const StoreStatus status = Store().Save();
    if (!status) {
        Debug::Log("CPlayerPrefs: save failed (" + status.error +
                   "); the changes stay pending and the saved game is unchanged");
    }
    return status.ok;
}

bool CPlayerPrefs::SetInt(std::string_view key, int val) {
    if (TheState().useRijndael) return SetString(key, std::to_string(val));
    return Report(key, Store().SetInt(key, val));
}

int CPlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    return ReadInt(key).value_or(defaultValue);
}

bool CPlayerPrefs::SetBool(std::string_view key, bool value) {
    return SetInt(key, value ? 1 : 0);
}

bool CPlayerPrefs::GetBool(std::string_view key, bool defaultValue) {
    const auto value = ReadInt(key);
    return value ? *value == 1 : defaultValue;
}

bool CPlayerPrefs::SetString(std::string_view key, std::string_view val) {
    if (TheState().useRijndael) return Report(key, Store().SetString(key, encrypt(key, val)));
    return Report(key, Store().SetString(key, std::string(val)));
}

std::string CPlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    auto text = ReadText(key);
    return text ? std::move(*text) : std::string(defaultValue);
}

bool CPlayerPrefs::SetFloat(std::string_view key, float val) {
    return SetString(key, NumberText::FromFloat(val));
}

float CPlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return ReadParsed<float>(key, NumberText::ToFloat, "a number").value_or(defaultValue);
}

bool CPlayerPrefs::SetLong(std::string_view key, std::int64_t val) {
    return SetString(key, std::to_string(val));
}

std::int64_t CPlayerPrefs::GetLong(std::string_view key, std::int64_t defaultValue) {
    return ReadParsed<std::int64_t>(key, NumberText::ToLong, "a decimal integer")
        .value_or(defaultValue);
}

bool CPlayerPrefs::SetDouble(std::string_view key, double value) {
    return Report(key, Store().SetString(key, DoubleToString(value)));
}

double CPlayerPrefs::GetDouble(std::string_view key, double defaultValue) {
    const auto value = Store().Get(key);
    if (!value) return defaultValue;
    const auto* text = std::get_if<std::string>(&*value);
    if (!text) {
        LogUnreadable(key, PlainKindText(*value) + ", not a number text");
        return defaultValue;
    }
    if (text->empty()) return 0.0;
    if (auto parsed = NumberText::ToDouble(*text)) return *parsed;
    LogUnreadable(key, "not a number");
    return defaultValue;
}

std::string CPlayerPrefs::DoubleToString(double value) {
    return NumberText::FromDouble(value);
}

double CPlayerPrefs::StringToDouble(std::string_view text) {
    return NumberText::ToDouble(text).value_or(0.0);
}

void CPlayerPrefs::useRijndael(bool use) {
    TheState().useRijndael = use;
}

bool CPlayerPrefs::IsUsingRijndael() {
    return TheState().useRijndael;
}

std::string CPlayerPrefs::hashSum(std::string_view text) {
    return Crypto::ToHex(Crypto::Md5(Crypto::AsBytes(text)));
}

std::string CPlayerPrefs::getEncryptionPassword(std::string_view pw) {
    return hashSum(std::string(pw) + std::to_string(TheState().secrets.salt));
}

std::string CPlayerPrefs::encrypt(std::string_view cKey, std::string_view data) {
    const CipherKey& cipher = CipherFor(getEncryptionPassword(cKey));
    return Crypto::Base64Encode(
        Crypto::Aes256CbcEncrypt(cipher.key, cipher.iv, Crypto::Utf8ToUtf16Le(data)));
}

std::optional<std::string> CPlayerPrefs::DecryptEntry(std::string_view key, std::string& error) {
    const auto value = Store().Get(key);
    if (!value) return std::nullopt;
    const auto* text = std::get_if<std::string>(&*value);
    if (!text) {
        error = PlainKindText(*value) + ", not a ciphered text";
        return std::nullopt;
    }
    const auto bytes = Crypto::Base64Decode(*text);
    if (!bytes) {
        error = "not Base64";
        return std::nullopt;
    }
    const CipherKey& cipher = CipherFor(getEncryptionPassword(key));
    const auto plain = Crypto::Aes256CbcDecrypt(cipher.key, cipher.iv, *bytes);
    if (!plain) {
        error = "does not decrypt";
        return std::nullopt;
    }
    auto decoded = Crypto::Utf16LeToUtf8(*plain);
    if (!decoded) error = "not UTF-16 text";
    return decoded;
}

}  // namespace orbrail
