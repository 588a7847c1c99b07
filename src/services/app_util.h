#pragma once

#include <string>

// The app's identity and the addresses of the game's web service.
namespace orbrail::AppUtil {

// The package identifier of the game (also its desktop entry's name).
inline constexpr const char* PACKAGE = "org.orbrail.Orbrail";

// Logs "pkg: <package>, <version>" and returns the package identifier.
std::string GetAppPkg();
// The version text of the build ("0.1.0").
std::string GetAppVer();
// The version text with every "." removed and white space trimmed at both ends ("1.2.5"
// gives "125"; letters stay).
std::string GetVersionCodeString();
std::string VersionCodeOf(std::string version);
// GetVersionCodeString read as a decimal integer; throws std::invalid_argument or
// std::out_of_range when it is not one.
int GetVersionCodeInt();
// serviceRootUrl + "/index.php/fb?id=<pkg>&dev=<device id>&ver=<version code>&star=<star>".
std::string GetFeedbackAddress(int star);
// serviceRootUrl + "/index.php/info?id=<pkg>&dev=<device id>&ver=<version code>".
std::string GetApiUpdateAddress();
// The game's own store page (the Android form on the desktop).
std::string getStoreUrl();

}  // namespace orbrail::AppUtil

// The device: its identifier, its platform and whether the network is reachable.
namespace orbrail::DeviceUtil {

// Key of the identifier in the platform store (plain key, plain value).
inline constexpr const char* DEVICE_ID_KEY = "GDEV_ID";

// The installation's identifier: 32 letters and digits, made on first use and kept.
std::string GetDevId();
bool IsAndroidPlatform();  // false: the game runs on the desktop
bool IsIOSPlatform();      // false
// Whether the system reports a network other than the loopback.
bool IsInternetConnectionOK();

}  // namespace orbrail::DeviceUtil

// Random strings for identifiers and tokens (not the game's seeded generator: identifiers
// must differ between installations). Tests and headless runs may seed it.
namespace orbrail::RandomUtil {

inline constexpr const char* ALPHABET =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The ASCII punctuation from '!' to '~', appended to the alphabet for complex strings.
inline constexpr const char* PUNCTUATION = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

// n characters drawn uniformly and independently; empty for n <= 0.
std::string GetRandomStr(bool isComplexStr, int n);
// GetRandomStr(false, 32).
std::string GetRandomToken();
// From now on draws come from a generator seeded with `seed` (reproducible runs).
void Seed(unsigned long long seed);
// Back to the system's entropy source.
void Unseed();

}  // namespace orbrail::RandomUtil
