/*
 * Builds the addresses of the web service and the store page, and supplies the version and device
 * identifiers they carry. Both service addresses share one identity query, which reads the device
 * identifier from the preferences store and draws a new one when none is kept. Random draws use
 * the run's generator after Seed, and otherwise one seeded afresh from the system for each call.
 */
#include "services/app_util.h"

#include <cctype>
#include <optional>
#include <random>

#include "platform/log.h"
#include "platform/network_state.h"
#include "platform/prefs_store.h"
#include "platform/web_address.h"
#include "progress/c_player_prefs.h"
#include "services/service_settings.h"
#include "services/services_state.h"

namespace orbrail {

namespace {

std::string Trimmed(std::string text) {
    // The cast matters: std::isspace is undefined for negative char values, which bytes above 0x7f
    // can be.
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.back()))
        text.pop_back();
    std::size_t begin = 0;
    while (begin < text.size() && space(text[begin]))
        ++begin;
    return text.substr(begin);
}

// Each value percent-encoded: the device identifier comes from the saved game, which may
// have been edited.
std::string IdentityQuery() {
    return "id=" + EscapeUrlValue(AppUtil::GetAppPkg()) +
           "&dev=" + EscapeUrlValue(DeviceUtil::GetDevId()) +
           "&ver=" + EscapeUrlValue(AppUtil::GetVersionCodeString());
}

// The run's seeded generator; none outside every run.
std::mt19937_64* SeededRandomUtil() {
    // A null result, outside a run or before Seed, tells GetRandomStr to use its own generator.
    GameRun* run = GameRun::CurrentOrNull();
    if (run == nullptr) return nullptr;
    std::optional<std::mt19937_64>& random = run->part<ServicesState>().random;
    return random ? &*random : nullptr;
}

}  // namespace

namespace AppUtil {

std::string GetAppPkg() {
    Debug::Info(std::string("pkg: ") + PACKAGE + ", " + GetAppVer());
    return PACKAGE;
}

std::string GetAppVer() {
    return ORBRAIL_VERSION;
}

std::string VersionCodeOf(std::string version) {
    std::erase(version, '.');
    return Trimmed(std::move(version));
}

std::string GetVersionCodeString() {
    return VersionCodeOf(GetAppVer());
}

int GetVersionCodeInt() {
    // Read in base 10, so leading zeros drop out: "0.1.0" becomes "010" and then 10.
    return std::stoi(GetVersionCodeString());
}

std::string GetFeedbackAddress(int star) {
    return ServiceSettings::Current().serviceRootUrl + "/index.php/fb?" + IdentityQuery() +
           "&star=" + std::to_string(star);
}

std::string GetApiUpdateAddress() {
    return ServiceSettings::Current().serviceRootUrl + "/index.php/info?" + IdentityQuery();
}

std::string getStoreUrl() {
    const ServiceSettings& settings = ServiceSettings::Current();
    if (DeviceUtil::IsIOSPlatform()) return settings.iosDeveloperPageUrl + EscapeUrlValue(PACKAGE);
    return settings.storeDetailsUrlPrefix + EscapeUrlValue(PACKAGE);
}

}  // namespace AppUtil

namespace DeviceUtil {

std::string GetDevId() {
    PrefsStore& store = CPlayerPrefs::Current().Store();
    std::string id = store.GetString(DEVICE_ID_KEY).value_or(std::string());
    // An empty stored value counts as missing and is replaced.
    if (!id.empty()) return id;
    id = RandomUtil::GetRandomToken();
    // A failed write is only logged: the caller still gets the new identifier, but it is not kept
    // for later calls.
    if (const StoreStatus status = store.SetString(DEVICE_ID_KEY, id); !status)
        Debug::Warning(std::string(DEVICE_ID_KEY) + ": not stored: " + status.error);
    return id;
}

bool IsAndroidPlatform() {
    return false;
}

bool IsIOSPlatform() {
    return false;
}

bool IsInternetConnectionOK() {
    return IsNetworkReachable();
}

}  // namespace DeviceUtil

namespace RandomUtil {

std::string GetRandomStr(bool isComplexStr, int n) {
    std::string alphabet = ALPHABET;
    if (isComplexStr) alphabet += PUNCTUATION;
    std::string out;
    if (n <= 0) return out;
    // Both bounds are inclusive, hence the minus one: the 62 plain characters give indexes 0 to
    // 61.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::mt19937_64* seeded = SeededRandomUtil();
    std::random_device device;
    // Two draws, one shifted into the upper half, fill the 64-bit seed.
    std::mt19937_64 fresh(static_cast<std::uint64_t>(device()) << 32 | device());
    // A reference, not a copy, so each draw advances the run's generator and the next call
    // continues its sequence.
    std::mt19937_64& generator = seeded ? *seeded : fresh;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out += alphabet[pick(generator)];
    return out;
}

std::string GetRandomToken() {
    return GetRandomStr(false, 32);
}

void Seed(unsigned long long seed) {
    // Seeding again replaces the generator, so the sequence restarts.
    GameRun::Current().part<ServicesState>().random.emplace(seed);
}

void Unseed() {
    if (GameRun* run = GameRun::CurrentOrNull()) run->part<ServicesState>().random.reset();
}

}  // namespace RandomUtil

}  // namespace orbrail
