/*
 * Typed player preferences kept over a replaceable key-value store. Each setter turns its value
 * into a store entry and reports whether the store took it; each getter returns the caller's
 * default when the entry is absent or unreadable, logging only the unreadable case. With the
 * cipher on, ints, bools, floats, longs and strings pass through one encrypt/decrypt pair whose
 * key depends on the entry's name, while doubles are stored as plain text in both modes. Derived
 * keys are cached per object and again per process. Current() picks the instance that code without
 * a reference should use, and refused saves are tallied on the current run.
 */
#include "progress/c_player_prefs.h"

#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "engine/engine_local.h"
#include "platform/crypto.h"
#include "platform/game_run.h"
#include "platform/log.h"
#include "platform/prefs_store.h"
#include "progress/common_const.h"
#include "progress/number_text.h"

namespace orbrail {

// An engine's own preferences, in memory, for code that runs with no others (see Current).
struct EnginePrefs {
    std::unique_ptr<CPlayerPrefs> prefs;
    // The preferences attached to the engine: reads null once they are destroyed.
    std::shared_ptr<CPlayerPrefs*> attached;
    // Made on the first call, so an engine whose code always finds other preferences never creates
    // these.
    CPlayerPrefs& Own() {
        if (!prefs) prefs.reset(new CPlayerPrefs(CPlayerPrefs::OwnTag{}));
        return *prefs;
    }
};

namespace {

// Part of the stored format: another count gives other keys, and values ciphered before would no
// longer read.
constexpr int kDerivationRounds = 1000;

// The newest live preferences made on this thread (the head of the list through
// olderOnThread_).
thread_local CPlayerPrefs* tNewestPrefs = nullptr;

const EngineLocal<EnginePrefs> kEnginePrefs;

void LogUnreadable(std::string_view key, std::string_view why) {
    Debug::Warning("CPlayerPrefs: \"" + std::string(key) + "\" is unreadable (" + std::string(why) +
                   "); the default is used");
}

// Hands the store's verdict on as a bool, so a setter can return it directly while a refusal still
// gets logged.
bool Report(std::string_view key, const StoreStatus& status) {
    if (!status) {
        Debug::Warning("CPlayerPrefs: \"" + std::string(key) + "\" was not written (" +
                       status.error + "); the previous value stays");
    }
    return status.ok;
}

std::string PlainKindText(const PrefValue& value) {
    return std::string("stored as a plain ") + KindName(KindOf(value));
}

}  // namespace

// A null store is replaced by one in memory, so store_ is set from the start. The object becomes
// the new head of this thread's list, which makes it the one Current() finds when the engine has
// none attached.
CPlayerPrefs::CPlayerPrefs(std::shared_ptr<PrefsStore> store, const PrefsSecrets& secrets)
    : store_(store ? std::move(store) : std::make_shared<MemoryPrefsStore>()),
      secrets_(secrets),
      useRijndael_(CommonConst::ENCRYPTION_PREFS),
      self_(std::make_shared<CPlayerPrefs*>(this)),
      inList_(true) {
    olderOnThread_ = tNewestPrefs;
    if (olderOnThread_ != nullptr) olderOnThread_->newerOnThread_ = this;
    tNewestPrefs = this;
}

// Stays out of the thread's list: an engine's fallback must not become tNewestPrefs, or code under
// another engine on the thread would pick it up through Current().
CPlayerPrefs::CPlayerPrefs(OwnTag)
    : store_(std::make_shared<MemoryPrefsStore>()),
      secrets_(PrefsSecrets::Defaults()),
      useRijndael_(CommonConst::ENCRYPTION_PREFS),
      self_(std::make_shared<CPlayerPrefs*>(this)),
      inList_(false) {}

// Clearing the shared cell first tells every engine this was attached to that it is gone; their
// copies of self_ keep the cell alive, not the object.
CPlayerPrefs::~CPlayerPrefs() {
    *self_ = nullptr;
    if (!inList_) return;
    // Unlinks from any position. With A, B, C made in that order, destroying B joins C to A and
    // the head stays C; destroying C makes B the head.
    if (newerOnThread_ != nullptr)
        newerOnThread_->olderOnThread_ = olderOnThread_;
    else if (tNewestPrefs == this)
        tNewestPrefs = olderOnThread_;
    if (olderOnThread_ != nullptr) olderOnThread_->newerOnThread_ = newerOnThread_;
}

// Looks in a fixed order: the live preferences attached to the current engine, then the newest
// made on this thread, then the engine's own in-memory ones. It throws only when there is neither
// an engine nor any listed preferences.
CPlayerPrefs& CPlayerPrefs::Current() {
    Engine* engine = Engine::CurrentOrNull();
    if (engine != nullptr) {
        const EnginePrefs& e = kEnginePrefs.get(*engine);
        if (e.attached && *e.attached != nullptr) return **e.attached;
    }
    if (tNewestPrefs != nullptr) return *tNewestPrefs;
    if (engine == nullptr)
        throw std::logic_error("no preferences: make an orbrail::CPlayerPrefs or an Engine first");
    return kEnginePrefs.get(*engine).Own();
}

// Shares the cell rather than the object, so the engine does not own these preferences. A later
// Attach replaces the earlier one.
void CPlayerPrefs::Attach(Engine& engine) {
    kEnginePrefs.get(engine).attached = self_;
}

namespace {
// The keys derived in this process, by derivation salt and password: every run of a process
// (each play of a campaign, on any thread) ciphers the same few keys, and a derivation costs
// as much as a whole second of play.
struct DerivedKeys {
    std::mutex mutex;
    std::unordered_map<std::string, Crypto::Bytes> bytes;
};
DerivedKeys& ProcessDerivedKeys() {
    static DerivedKeys keys;
    return keys;
}
}  // namespace

// Empties only the process-wide table; keys already copied into an object's ciphers_ stay in use
// there.
void CPlayerPrefs::ForgetDerivedKeys() {
    DerivedKeys& keys = ProcessDerivedKeys();
    const std::lock_guard lock(keys.mutex);
    keys.bytes.clear();
}

// Looks in this object's ciphers_, then in the process table, and derives only when both miss. The
// returned reference points into ciphers_, so it must not be kept across SetSecrets.
const CPlayerPrefs::CipherKey& CPlayerPrefs::CipherFor(const std::string& password) {
    if (auto it = ciphers_.find(password); it != ciphers_.end()) return it->second;
    // The derivation salt belongs in the memo because objects with different secrets share the
    // table and the same password may yield different keys.
    const std::string memo =
        std::string(secrets_.derivationSalt.begin(), secrets_.derivationSalt.end()) + password;
    DerivedKeys& keys = ProcessDerivedKeys();
    Crypto::Bytes derived;
    {
        const std::lock_guard lock(keys.mutex);
        if (auto it = keys.bytes.find(memo); it != keys.bytes.end()) derived = it->second;
    }
    // Empty means not found, since a derivation yields 48 bytes. The lock is not held during the
    // slow derivation, so two threads may derive the same key at once; both get equal bytes and
    // emplace keeps the first.
    if (derived.empty()) {
        derived = Crypto::Pbkdf2HmacSha1(Crypto::AsBytes(password), secrets_.derivationSalt,
                                         kDerivationRounds, 48);
        const std::lock_guard lock(keys.mutex);
        keys.bytes.emplace(memo, derived);
    }
    CipherKey cipher{};
    // The 48 bytes split into a 32-byte AES-256 key and the 16-byte initialisation vector of a CBC
    // block.
    std::copy(derived.begin(), derived.begin() + 32, cipher.key.begin());
    std::copy(derived.begin() + 32, derived.end(), cipher.iv.begin());
    return ciphers_.emplace(password, cipher).first->second;
}

// The value's text under the current cipher mode: nothing when absent or unreadable (the
// latter logged).
std::optional<std::string> CPlayerPrefs::ReadText(std::string_view key) {
    const auto value = store_->Get(key);
    if (!value) return std::nullopt;
    if (useRijndael_) {
        std::string error;
        auto text = DecryptEntry(key, error);
        if (!text) LogUnreadable(key, error);
        return text;
    }
    if (const auto* text = std::get_if<std::string>(&*value)) return *text;
    LogUnreadable(key, PlainKindText(*value) + ", not a text");
    return std::nullopt;
}

// An empty result has either been dealt with by ReadText (silent if absent, logged if unreadable)
// or is a parse failure logged here, so each failure is logged once.
template <class T, class Parse>
std::optional<T> CPlayerPrefs::ReadParsed(std::string_view key, Parse parse, const char* what) {
    auto text = ReadText(key);
    if (!text) return std::nullopt;
    auto value = parse(*text);
    if (!value) LogUnreadable(key, std::string("not ") + what);
    return value;
}

// The int of an entry: parsed from the deciphered text with the cipher on, the plain int
// entry with it off.
std::optional<int> CPlayerPrefs::ReadInt(std::string_view key) {
    if (useRijndael_) return ReadParsed<int>(key, NumberText::ToInt, "a decimal integer");
    const auto value = store_->Get(key);
    if (!value) return std::nullopt;
    // Only a real int entry counts in plain mode: a text "12" is reported as unreadable, not
    // parsed.
    if (const int* i = std::get_if<int>(&*value)) return *i;
    LogUnreadable(key, std::string("stored as a ") + KindName(KindOf(*value)) + ", not an int");
    return std::nullopt;
}

// The cached ciphers stay valid, as they depend on the secrets and entry names and not on the
// store.
void CPlayerPrefs::SetStore(std::shared_ptr<PrefsStore> store) {
    store_ = store ? std::move(store) : std::make_shared<MemoryPrefsStore>();
}

PrefsStore& CPlayerPrefs::Store() {
    return *store_;
}

void CPlayerPrefs::SetSecrets(const PrefsSecrets& secrets) {
    secrets_ = secrets;
    // ciphers_ is looked up by password alone, which does not include the derivation salt; without
    // this, a change of that salt would go on using the old keys.
    ciphers_.clear();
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

namespace {
// The saves a run's preferences had refused: a part of the run (GameRun).
struct PrefsSaveRecord {
    int failures = 0;
    std::string lastError;
};
// Notes a refused save in the current run; one made outside every run (the exit flush
// after its run ended) is logged only.
void NoteRefusedSave(const std::string& error) {
    // Save and Transact both report here, so the count covers the two together.
    if (GameRun* run = GameRun::CurrentOrNull()) {
        PrefsSaveRecord& record = run->part<PrefsSaveRecord>();
        ++record.failures;
        record.lastError = error;
    }
}
}  // namespace

bool CPlayerPrefs::Save() {
    const StoreStatus status = Store().Save();
    if (!status) {
        Debug::Warning("CPlayerPrefs: save failed (" + status.error +
                       "); the changes stay pending and the saved game is unchanged");
        NoteRefusedSave(status.error);
    }
    return status.ok;
}

bool CPlayerPrefs::Transact(const std::vector<std::string_view>& fresh,
                            const std::function<bool()>& change) {
    const StoreStatus status = Store().Transact(fresh, change);
    if (!status) {
        Debug::Warning("CPlayerPrefs: a change was not saved (" + status.error +
                       "); it was not made, and the saved game is unchanged");
        NoteRefusedSave(status.error);
    }
    return status.ok;
}

int CPlayerPrefs::SaveFailures() {
    GameRun* run = GameRun::CurrentOrNull();
    return run != nullptr ? run->part<PrefsSaveRecord>().failures : 0;
}

// Keeps the latest refusal even after a later save succeeds; empty when the run had none or there
// is no run.
std::string CPlayerPrefs::LastSaveError() {
    GameRun* run = GameRun::CurrentOrNull();
    return run != nullptr ? run->part<PrefsSaveRecord>().lastError : std::string();
}

// With the cipher on, 42 is stored as the ciphered text "42"; with it off, as an int entry.
// ReadInt makes the same choice, so both must change together.
bool CPlayerPrefs::SetInt(std::string_view key, int val) {
    if (useRijndael_) return SetString(key, std::to_string(val));
    return Report(key, Store().SetInt(key, val));
}

int CPlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    return ReadInt(key).value_or(defaultValue);
}

bool CPlayerPrefs::SetBool(std::string_view key, bool value) {
    return SetInt(key, value ? 1 : 0);
}

// Only 1 reads as true. A stored 2 gives false, not the default, which is kept for absent or
// unreadable entries.
bool CPlayerPrefs::GetBool(std::string_view key, bool defaultValue) {
    const auto value = ReadInt(key);
    return value ? *value == 1 : defaultValue;
}

bool CPlayerPrefs::SetString(std::string_view key, std::string_view val) {
    if (useRijndael_) return Report(key, Store().SetString(key, encrypt(key, val)));
    return Report(key, Store().SetString(key, std::string(val)));
}

std::string CPlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    auto text = ReadText(key);
    return text ? std::move(*text) : std::string(defaultValue);
}

// Floats and longs are text entries in both modes, unlike ints, so their getters go through
// ReadParsed whatever the mode.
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

// Goes to the store directly, past SetString, so the text is not ciphered even with the cipher on;
// GetDouble reads it the same way.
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
    // An empty text counts as zero, whereas an absent or malformed entry gives the default.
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

std::string CPlayerPrefs::hashSum(std::string_view text) {
    return Crypto::ToHex(Crypto::Md5(Crypto::AsBytes(text)));
}

// Each entry gets its own password: with a salt of 7, the entry "ab" uses the MD5 hex of "ab7". A
// ciphered value therefore cannot simply be moved to another name; it has to be decrypted and
// encrypted again.
std::string CPlayerPrefs::getEncryptionPassword(std::string_view pw) const {
    return hashSum(std::string(pw) + std::to_string(secrets_.salt));
}

// The text is turned into UTF-16LE before ciphering, so "42" goes in as four bytes, and the result
// is Base64 so that it fits a string entry. DecryptEntry undoes these steps in reverse.
std::string CPlayerPrefs::encrypt(std::string_view cKey, std::string_view data) {
    const CipherKey& cipher = CipherFor(getEncryptionPassword(cKey));
    return Crypto::Base64Encode(
        Crypto::Aes256CbcEncrypt(cipher.key, cipher.iv, Crypto::Utf8ToUtf16Le(data)));
}

// An absent entry returns nothing and leaves `error` untouched; every other failure fills it with
// the reason ReadText logs.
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
