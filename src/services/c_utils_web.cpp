#include "services/c_utils_web.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/behaviour.h"
#include "platform/analytics.h"
#include "platform/desktop_apps.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/sqlite_prefs_store.h"
#include "platform/url_opener.h"
#include "platform/web_address.h"
#include "progress/c_player_prefs.h"
#include "progress/pref_catalogue.h"
#include "services/http_util.h"
#include "services/service_settings.h"
#include "ui/job_worker.h"

namespace orbrail::CUtils {

namespace {

constexpr std::size_t MAX_PICTURE_NAME = 100;

bool IsReservedDataName(std::string_view name) {
    const std::array<std::string_view, 3> reserved = {
        SqlitePrefsStore::kFileName, Settings::kFileName, JsonLinesAnalytics::FILE_NAME};
    for (const std::string_view file : reserved) {
        if (name.substr(0, file.size()) == file) return true;
    }
    return false;
}

// Reads the whole file when it is no larger than `maxBytes`.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::size_t maxBytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > maxBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the bytes beside the target and renames them over it, so a cached file is always
// whole. Logs and returns false when it cannot.
bool WriteCacheFile(const std::string& localPath, const std::string& bytes) {
    const std::filesystem::path target(localPath);
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    const std::filesystem::path part = target.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            Debug::Log(localPath + ": the picture cannot be cached: the file cannot be written");
            std::filesystem::remove(part, ec);
            return false;
        }
    }
    std::filesystem::rename(part, target, ec);
    if (ec) {
        Debug::Log(localPath + ": the picture cannot be cached: " + ec.message());
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

// The decoded download, or nothing with a log line naming the address and why.
std::shared_ptr<const Texture> DecodedDownload(const std::string& url, const WebResponse& response) {
    if (!response.error.empty()) {
        Debug::Log(HttpUtil::ErrorLine(Printable(url), response.error));
        return nullptr;
    }
    std::string error;
    auto texture = DecodePicture(response.body, error);
    if (!texture) Debug::Log(Printable(url) + ": the picture is refused: " + error);
    return texture;
}

// The cache file to write for `url`, logging why there is none.
std::string CacheTarget(const std::string& url) {
    std::string reason;
    const auto name = PictureFileName(url, reason);
    if (!name) {
        Debug::Log(Printable(url) + ": the picture is not cached: " + reason);
        return {};
    }
    return (ServiceSettings::Current().dataDir / PICTURE_FOLDER / *name).string();
}

Routine ProbeConnection(std::function<void(int)> listener) {
    const auto request = HttpUtil::Get(ServiceSettings::Current().ProbeUrl(),
                                       ServiceSettings::Current().documentLimits);
    co_await Completion(request);
    const WebResponse& response = request->response;
    const int state = !response.error.empty() ? 1 : response.body.empty() ? 2 : 0;
    if (listener) listener(state);
}

Routine ProbeDisconnection(std::function<void()> onDisconnected) {
    const ServiceSettings& settings = ServiceSettings::Current();
    auto request = HttpUtil::Get(settings.ProbeUrl(), settings.documentLimits);
    co_await Completion(request);
    if (request->response.error.empty()) co_return;
    co_await Wait(2.0f);
    request = HttpUtil::Get(ServiceSettings::Current().ProbeUrl(),
                            ServiceSettings::Current().documentLimits);
    co_await Completion(request);
    if (!request->response.error.empty() && onDisconnected) onDisconnected();
}

}  // namespace

std::string Printable(std::string_view text, bool keepLineBreaks) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 || byte >= 0x7f) && !(keepLineBreaks && c == '\n')) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> PictureFileName(std::string_view url, std::string& reason) {
    if (ServiceSettings::Current().dataDir.empty()) {
        reason = "there is no data folder";
        return std::nullopt;
    }
    const auto segment = LastPathSegment(url);
    if (!segment) {
        reason = "not an absolute address";
        return std::nullopt;
    }
    const std::string& name = *segment;
    if (name.empty()) {
        reason = "the address names no file";
        return std::nullopt;
    }
    if (name.front() == '.') {
        reason = "\"" + name + "\" is not a plain file name";
        return std::nullopt;
    }
    if (name.size() > MAX_PICTURE_NAME) {
        reason = "the file name is longer than " + std::to_string(MAX_PICTURE_NAME) + " bytes";
        return std::nullopt;
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte) && c != '.' && c != '_' && c != '-') {
            reason = "\"" + Printable(name) + "\" is not a plain file name";
            return std::nullopt;
        }
    }
    if (IsReservedDataName(name)) {
        reason = "\"" + name + "\" is the name of one of the game's own files";
        return std::nullopt;
    }
    return name;
}

std::string GetLocalPath(std::string_view url) {
    std::string reason;
    const auto name = PictureFileName(url, reason);
    if (!name) return {};
    return (ServiceSettings::Current().dataDir / PICTURE_FOLDER / *name).string();
}

bool IsCacheExists(std::string_view url) {
    const std::string path = GetLocalPath(url);
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool LoadFromLocal(const TextureCallback& callback, const std::string& localPath, int /*width*/,
                   int /*height*/) {
    if (localPath.empty()) return false;
    const auto bytes = ReadSmallFile(localPath, ServiceSettings::Current().pictureLimits.maxBytes);
    if (!bytes) return false;
    std::string error;
    auto texture = DecodePicture(*bytes, error);
    if (!texture) {
        Debug::Log(localPath + ": the cached picture is refused: " + error);
        return false;
    }
    if (callback) callback(std::move(texture));
    return true;
}

Routine LoadPicture(std::string url, TextureCallback callback, int width, int height,
                    bool useCached) {
    const std::string localPath = GetLocalPath(url);
    if (useCached && LoadFromLocal(callback, localPath, width, height)) co_return;
    const auto request = HttpUtil::Get(url, ServiceSettings::Current().pictureLimits);
    co_await Completion(request);
    if (auto texture = DecodedDownload(url, request->response)) {
        if (callback) callback(std::move(texture));
        const std::string target = CacheTarget(url);
        if (!target.empty()) WriteCacheFile(target, request->response.body);
        co_return;
    }
    LoadFromLocal(callback, localPath, width, height);
}

Routine CachePicture(std::string url, std::function<void(bool)> result) {
    return CachePicture(std::move(url), std::move(result), ServiceSettings::Current().pictureLimits);
}

Routine CachePicture(std::string url, std::function<void(bool)> result, WebLimits limits) {
    const auto request = HttpUtil::Get(url, limits);
    co_await Completion(request);
    bool written = false;
    if (DecodedDownload(url, request->response)) {
        const std::string target = CacheTarget(url);
        written = !target.empty() && WriteCacheFile(target, request->response.body);
    }
    if (result) result(written);
}

Sprite CreateSprite(std::shared_ptr<const Texture> texture, int width, int height) {
    Sprite sprite;
    if (texture) {
        sprite.width = std::clamp(width, 0, texture->width);
        sprite.height = std::clamp(height, 0, texture->height);
    }
    sprite.texture = std::move(texture);
    return sprite;
}

void CheckConnection(Behaviour& behaviour, std::function<void(int)> connectionListener) {
    behaviour.StartRoutine(ProbeConnection(std::move(connectionListener)));
}

void CheckDisconnection(Behaviour& behaviour, std::function<void()> onDisconnected) {
    behaviour.StartRoutine(ProbeDisconnection(std::move(onDisconnected)));
}

bool OpenURL(std::string_view url) {
    if (!IsHttpAddress(url)) {
        Debug::Log("not opened: \"" + Printable(url) + "\": only http and https addresses are opened");
        return false;
    }
    std::string error;
    if (!UrlOpener::Current().Open(std::string(url), error)) {
        Debug::Log("not opened: \"" + std::string(url) + "\": " + error);
        return false;
    }
    return true;
}

void OpenStore(std::string_view id) {
    // The id is a document's package name: percent-encoded, it stays one query value.
    OpenURL(ServiceSettings::Current().storeDetailsUrlPrefix + EscapeUrlValue(id));
}

void OpenStore() {
    OpenURL(ServiceSettings::Current().GameStorePage());
}

bool IsAppInstalled(std::string_view packageName) {
    return IsDesktopAppInstalled(packageName);
}

void RateGame() {
    if (JobWorker* hub = JobWorker::instance.get(); hub != nullptr && hub->onLink2Store)
        hub->onLink2Store();
    OpenStore();
    SetRateGame();
}

void SetRateGame() {
    CPlayerPrefs::Current().SetInt(PrefCatalogue::RATE_GAME, 1);
}

bool IsGameRated() {
    return CPlayerPrefs::Current().HasKey(PrefCatalogue::RATE_GAME) &&
           CPlayerPrefs::Current().GetInt(PrefCatalogue::RATE_GAME, 0) == 1;
}

void SetRemoveAds(bool removed) {
    CPlayerPrefs::Current().SetBool(PrefCatalogue::REMOVE_ADS, removed);
}

bool IsAdsRemoved() {
    return CPlayerPrefs::Current().HasKey(PrefCatalogue::REMOVE_ADS) &&
           CPlayerPrefs::Current().GetBool(PrefCatalogue::REMOVE_ADS, false);
}

}  // namespace orbrail::CUtils
