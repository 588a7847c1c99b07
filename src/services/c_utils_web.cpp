#include "services/c_utils_web.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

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
#include "services/connect_server.h"
#include "services/http_util.h"
#include "services/promote_controller.h"
#include "services/service_settings.h"
#include "ui/job_worker.h"
#include "services/services_state.h"

namespace orbrail::CUtils {

// The cache's work off the main thread. A named namespace, not an anonymous one: the
// routines below, which have linkage, keep these types across their suspensions.
namespace cache_work {

constexpr std::size_t MAX_PICTURE_NAME = 100;

// Compares prefixes, so a name that merely begins with a reserved one is refused too. That covers
// companions such as the journal files SQLite keeps beside its database.
bool IsReservedDataName(std::string_view name) {
    const std::array<std::string_view, 3> reserved = {
        SqlitePrefsStore::kFileName, Settings::kFileName, JsonLinesAnalytics::FILE_NAME};
    for (const std::string_view file : reserved) {
        if (name.substr(0, file.size()) == file) return true;
    }
    return false;
}

// Temporaries of the cache folder start with this; no picture name does (PictureFileName
// refuses a leading '.'), so a temporary can never be taken for a picture or replace one.
constexpr std::string_view CACHE_TEMPORARY = ".tmp-";
// Beside a cached picture that came with validators (ETag, Last-Modified), a small JSON file
// of them, named this prefix and the picture's name: the next download of the picture asks
// whether it changed. No picture name starts with '.', so neither is taken for the other.
constexpr std::string_view CACHE_VALIDATORS = ".validators-";
constexpr std::size_t MAX_VALIDATORS_FILE = 4096;

std::filesystem::path ValidatorsFile(const std::filesystem::path& picture) {
    return picture.parent_path() / (std::string(CACHE_VALIDATORS) + picture.filename().string());
}

// Reads the whole file when it is no larger than `maxBytes`.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& file, std::size_t maxBytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(file, ec);
    // The size is checked before reading, so an oversized file is not pulled into memory.
    if (ec || size > maxBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The validators kept for the cached picture: none when it or they are missing or damaged.
WebValidators ReadPictureValidators(const std::filesystem::path& picture) {
    std::error_code ec;
    if (picture.empty() || !std::filesystem::is_regular_file(picture, ec)) return {};
    const auto text = ReadSmallFile(ValidatorsFile(picture), MAX_VALIDATORS_FILE);
    if (!text) return {};
    const auto kept = nlohmann::json::parse(*text, nullptr, false);
    if (!kept.is_object()) return {};
    const auto member = [&](const char* name) {
        const auto it = kept.find(name);
        return it != kept.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    return {member("etag"), member("lastModified")};
}

bool WriteWhole(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the bytes to a temporary of a unique name in the target's folder, flushes them to
// the disk and renames the temporary over the target, so a cached file is always whole, even
// after a crash or a power cut. Empty when written, else why not.
std::string WriteCacheFile(const std::filesystem::path& target, const std::string& bytes) {
    const std::filesystem::path folder = target.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string temp = (folder / CACHE_TEMPORARY).string() + "XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return std::string("no temporary file: ") + std::strerror(errno);
    const bool written = WriteWhole(fd, bytes) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        return std::string("the file cannot be written: ") + std::strerror(writeErrno);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int renameErrno = errno;
        ::unlink(temp.c_str());
        return std::string("the file cannot be renamed: ") + std::strerror(renameErrno);
    }
    // The rename itself is made durable by flushing the folder.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

// A file of the cache folder: its path, size and when it was last used (its file time, which
// a delivery from the cache moves to now).
struct CachedPictureFile {
    std::filesystem::path path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type used;
};

std::vector<CachedPictureFile> ListCachedPictures(const std::filesystem::path& folder) {
    std::vector<CachedPictureFile> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc) ||
            it->path().filename().string().starts_with(CACHE_VALIDATORS))
            continue;
        CachedPictureFile file{it->path(), it->file_size(fileEc), it->last_write_time(fileEc)};
        if (!fileEc) files.push_back(std::move(file));
    }
    return files;
}

// A log line written off the main thread, logged on it once the work is done.
struct LogNote {
    Debug::Level level;
    std::string line;
};

// Removes the pictures used longest ago while the folder holds more than `maxBytes`, never
// `keep` (the picture just written). Adds a note for each one removed.
void EvictPictures(const std::filesystem::path& folder, std::uintmax_t maxBytes,
                   const std::filesystem::path& keep, std::vector<LogNote>& notes) {
    std::vector<CachedPictureFile> files = ListCachedPictures(folder);
    std::uintmax_t total = 0;
    for (const CachedPictureFile& file : files)
        total += file.size;
    if (total <= maxBytes) return;
    std::sort(
        files.begin(), files.end(),
        [](const CachedPictureFile& a, const CachedPictureFile& b) { return a.used < b.used; });
    for (const CachedPictureFile& file : files) {
        if (total <= maxBytes) break;
        if (file.path == keep) continue;
        std::error_code ec;
        if (!std::filesystem::remove(file.path, ec)) continue;
        std::filesystem::remove(ValidatorsFile(file.path), ec);
        total -= file.size;
        notes.push_back({Debug::Level::Info,
                         file.path.string() +
                             ": removed from the picture cache, used longest ago (the cache holds "
                             "more than " +
                             std::to_string(maxBytes) + " bytes)"});
    }
}

// One picture's trip through the background thread: the bytes (downloaded, or read from
// `readFrom`) are decoded and, when they decode and `writeTo` is set, cached.
struct PictureWork {
    // In.
    std::string bytes;
    std::filesystem::path readFrom;  // when set, the bytes are this cached file's
    std::size_t maxBytes = 0;        // of the cached file read
    std::filesystem::path writeTo;   // when set, where bytes that decode are cached
    std::uintmax_t cacheMaxBytes = 0;
    WebValidators validators;            // of the download, kept beside the cached picture
    std::atomic<bool> cancelled{false};  // the waiting routine has ended: write nothing
    // Out, read once the task is done.
    bool found = false;  // there were bytes (downloaded, or the cached file read)
    std::shared_ptr<const Texture> texture;
    std::string error;  // why there is no texture
    bool written = false;
    std::vector<LogNote> notes;  // log lines

    void Run() {
        if (!readFrom.empty()) {
            auto read = ReadSmallFile(readFrom, maxBytes);
            if (!read) return;
            bytes = std::move(*read);
        }
        found = true;
        texture = DecodePicture(bytes, error);
        if (!texture) return;
        std::error_code ec;
        // Delivered from the cache: used now, for the size cap.
        if (!readFrom.empty())
            std::filesystem::last_write_time(readFrom,
                                             std::filesystem::file_time_type::clock::now(), ec);
        if (writeTo.empty() || cancelled) return;
        // The old picture's validators go first: they must never stand beside a new picture.
        const std::filesystem::path validatorsFile = ValidatorsFile(writeTo);
        std::filesystem::remove(validatorsFile, ec);
        if (const std::string why = WriteCacheFile(writeTo, bytes); !why.empty()) {
            notes.push_back({Debug::Level::Warning,
                             writeTo.string() + ": the picture cannot be cached: " + why});
            return;
        }
        written = true;
        if (!validators.empty()) {
            const nlohmann::json kept = {{"etag", validators.etag},
                                         {"lastModified", validators.lastModified}};
            // Without them the next download is simply a whole one.
            if (const std::string why = WriteCacheFile(validatorsFile, kept.dump()); !why.empty())
                notes.push_back(
                    {Debug::Level::Warning, validatorsFile.string() + ": not written: " + why});
        }
        EvictPictures(writeTo.parent_path(), cacheMaxBytes, writeTo, notes);
    }
};

// Runs a picture's work while its routine waits (a local of the routine), and tells the
// work when the routine has ended before it (its owner was destroyed), so that nothing is
// written for it.
struct PictureJob {
    std::shared_ptr<PictureWork> work;
    std::shared_ptr<BackgroundTask> task;
    explicit PictureJob(std::shared_ptr<PictureWork> w)
        : work(std::move(w)), task(RunInBackground([w = work] { w->Run(); })) {}
    ~PictureJob() { work->cancelled = true; }
    PictureJob(const PictureJob&) = delete;
    PictureJob& operator=(const PictureJob&) = delete;
    BackgroundTaskAwaitable Done() const {
        return Finished(task, GameRun::Current().part<ServicesState>().pictureWaitMs);
    }
    void LogNotes() const {
        for (const LogNote& note : work->notes)
            Debug::Write(note.level, note.line);
    }
};

// The download's work: decode it and cache it under `url`'s name.
std::shared_ptr<PictureWork> DownloadWork(WebResponse& response, std::filesystem::path writeTo) {
    auto work = std::make_shared<PictureWork>();
    work->bytes = std::move(response.body);
    work->validators = response.validators;
    work->writeTo = std::move(writeTo);
    work->cacheMaxBytes = ServiceSettings::Current().pictureCacheMaxBytes;
    return work;
}

// The cache file to write for `url`, logging why there is none.
std::string CacheTarget(const std::string& url) {
    std::string reason;
    const auto name = PictureFileName(url, reason);
    if (!name) {
        Debug::Warning(Printable(url) + ": the picture is not cached: " + reason);
        return {};
    }
    return (ServiceSettings::Current().dataDir / PICTURE_FOLDER / *name).string();
}

// The listener is taken by value, so the routine's own frame keeps it alive while the request is
// pending.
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
    // Any answer without an error counts as connected, even one with an empty body, which
    // ProbeConnection would report as 2.
    if (request->response.error.empty()) co_return;
    co_await Wait(2.0f);
    // The settings are fetched again after the wait, so the second probe uses the address and
    // limits current by then.
    request = HttpUtil::Get(ServiceSettings::Current().ProbeUrl(),
                            ServiceSettings::Current().documentLimits);
    co_await Completion(request);
    if (!request->response.error.empty() && onDisconnected) onDisconnected();
}

}  // namespace cache_work

using namespace cache_work;

std::string Printable(std::string_view text, bool keepLineBreaks) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Works byte by byte: a tab becomes \x09, and a two-byte UTF-8 letter becomes two escapes
        // such as \xc3\xa9. A backslash already in the text stays as it is.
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
    // Refuses "." and ".." along with hidden names. As the character test below admits no
    // separator, the name cannot lead out of the picture folder.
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

// Drops the reason, so a plain lookup stays silent; CacheTarget makes the same path for writing
// and logs why there is none.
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

Routine LoadFromLocal(TextureCallback callback, std::string localPath, int /*width*/,
                      int /*height*/, std::function<void(bool)> result) {
    bool delivered = false;
    if (!localPath.empty()) {
        auto work = std::make_shared<PictureWork>();
        work->readFrom = localPath;
        work->maxBytes = ServiceSettings::Current().pictureLimits.maxBytes;
        const PictureJob job(work);
        co_await job.Done();
        if (work->texture) {
            if (callback) callback(work->texture);
            delivered = true;
        } else if (work->found) {
            Debug::Warning(localPath + ": the cached picture is refused: " + work->error);
        }
    }
    if (result) result(delivered);
}

Routine LoadPicture(std::string url, TextureCallback callback, int width, int height,
                    bool useCached) {
    const std::string localPath = GetLocalPath(url);
    if (useCached) {
        const auto fromCache = std::make_shared<bool>(false);
        // Made before the suspension, so no lambda's type is kept in the routine's frame.
        std::function<void(bool)> note = [fromCache](bool delivered) { *fromCache = delivered; };
        co_await LoadFromLocal(callback, localPath, width, height, std::move(note));
        if (*fromCache) co_return;
    }
    // A cached copy that was just refused is not asked about: it is downloaded whole.
    const WebValidators validators = useCached ? WebValidators{} : ReadPictureValidators(localPath);
    const auto request = HttpUtil::Get(url, ServiceSettings::Current().pictureLimits, validators);
    co_await Completion(request);
    if (request->response.error.empty() && request->response.notModified) {
        Debug::Info(Printable(url) + ": not changed; the cached picture is current");
    } else if (request->response.error.empty()) {
        const auto work = DownloadWork(request->response, CacheTarget(url));
        const PictureJob job(work);
        co_await job.Done();
        job.LogNotes();
        if (work->texture) {
            if (callback) callback(work->texture);
            co_return;
        }
        Debug::Warning(Printable(url) + ": the picture is refused: " + work->error);
    } else {
        HttpUtil::LogFailure(Printable(url), request->response.error);
    }
    co_await LoadFromLocal(callback, localPath, width, height);
}

Routine CachePicture(std::string url, std::function<void(bool)> result) {
    return CachePicture(std::move(url), std::move(result),
                        ServiceSettings::Current().pictureLimits);
}

Routine CachePicture(std::string url, std::function<void(bool)> result, WebLimits limits) {
    const std::string localPath = GetLocalPath(url);
    const auto request = HttpUtil::Get(url, limits, ReadPictureValidators(localPath));
    co_await Completion(request);
    bool written = false;
    if (request->response.error.empty() && request->response.notModified) {
        // The cached picture is current, and used now for the cache's size cap.
        Debug::Info(Printable(url) + ": not changed; the cached picture is current");
        std::error_code ec;
        std::filesystem::last_write_time(localPath, std::filesystem::file_time_type::clock::now(),
                                         ec);
        written = true;
    } else if (request->response.error.empty()) {
        const auto work = DownloadWork(request->response, CacheTarget(url));
        const PictureJob job(work);
        co_await job.Done();
        job.LogNotes();
        if (!work->texture)
            Debug::Warning(Printable(url) + ": the picture is refused: " + work->error);
        written = work->written;
    } else {
        HttpUtil::LogFailure(Printable(url), request->response.error);
    }
    if (result) result(written);
}

std::vector<std::string> NamedPictures() {
    std::vector<std::string> urls;
    const std::string key = PrefCatalogue::Promotes(ServiceSettings::Current().serviceApiVersion);
    if (const auto text = ConnectServer::ReadCachedDocument(key)) {
        std::optional<std::vector<Promote>> promotes;
        std::string error;
        if (Promotes::Parse(*text, promotes, error) && promotes) {
            for (const Promote& promote : *promotes)
                urls.push_back(promote.featureUrl);
        }
    }
    CPlayerPrefs& prefs = CPlayerPrefs::Current();
    urls.push_back(prefs.GetString(PrefCatalogue::FACEBOOK_MY_AVATAR_URL, ""));
    const std::string friends = prefs.GetString(PrefCatalogue::FACEBOOK_FRIENDS_AVATAR_URLS, "");
    for (std::size_t at = 0; at < friends.size();) {
        const std::size_t bar = std::min(friends.find('|', at), friends.size());
        urls.push_back(friends.substr(at, bar - at));
        at = bar + 1;
    }
    std::vector<std::string> names;
    for (const std::string& url : urls) {
        std::string reason;
        if (auto name = PictureFileName(url, reason)) names.push_back(std::move(*name));
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

Routine PrunePictureCache(std::vector<std::string> keep, std::function<void()> done) {
    const ServiceSettings& settings = ServiceSettings::Current();
    if (!settings.dataDir.empty()) {
        const std::filesystem::path folder = settings.dataDir / PICTURE_FOLDER;
        const std::uintmax_t maxBytes = settings.pictureCacheMaxBytes;
        std::sort(keep.begin(), keep.end());
        const auto notes = std::make_shared<std::vector<LogNote>>();
        const auto task = RunInBackground([folder, maxBytes, notes, keep = std::move(keep)] {
            for (const CachedPictureFile& file : ListCachedPictures(folder)) {
                const std::string name = file.path.filename().string();
                const bool temporary = name.starts_with(CACHE_TEMPORARY);
                if (!temporary && std::binary_search(keep.begin(), keep.end(), name)) continue;
                std::error_code ec;
                if (!std::filesystem::remove(file.path, ec) || temporary) continue;
                notes->push_back({Debug::Level::Info,
                                  file.path.string() +
                                      ": removed from the picture cache, no document names it"});
            }
            EvictPictures(folder, maxBytes, {}, *notes);
            // Validators whose picture is gone (removed above, or by a stopped run).
            std::error_code ec;
            for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
                 it.increment(ec)) {
                const std::string name = it->path().filename().string();
                std::error_code fileEc;
                if (name.starts_with(CACHE_VALIDATORS) &&
                    !std::filesystem::exists(folder / name.substr(CACHE_VALIDATORS.size()), fileEc))
                    std::filesystem::remove(it->path(), fileEc);
            }
        });
        co_await Finished(task, GameRun::Current().part<ServicesState>().pictureWaitMs);
        for (const LogNote& note : *notes)
            Debug::Write(note.level, note.line);
    }
    if (done) done();
}

Sprite CreateSprite(std::shared_ptr<const Texture> texture, int width, int height) {
    Sprite sprite;
    if (texture) {
        // Asking for 512 by 300 of a 256 by 400 texture gives 256 by 300, and a negative size
        // gives 0. This must precede the move below, which empties the pointer.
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
        Debug::Warning("not opened: \"" + Printable(url) +
                       "\": only http and https addresses are opened");
        return false;
    }
    std::string error;
    if (!UrlOpener::Current().Open(std::string(url), error)) {
        Debug::Warning("not opened: \"" + std::string(url) + "\": " + error);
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
    // The hub is optional: without one, or without a handler, the store page still opens.
    if (JobWorker* hub = JobWorker::instance.get(); hub != nullptr && hub->onLink2Store)
        hub->onLink2Store();
    OpenStore();
    // Runs whether or not the page opened, since OpenStore reports no result.
    SetRateGame();
}

void SetRateGame() {
    CPlayerPrefs::Current().SetInt(PrefCatalogue::RATE_GAME, 1);
}

bool IsGameRated() {
    // Only a stored 1 counts as rated; a missing key or another number does not.
    return CPlayerPrefs::Current().HasKey(PrefCatalogue::RATE_GAME) &&
           CPlayerPrefs::Current().GetInt(PrefCatalogue::RATE_GAME, 0) == 1;
}

void SetRemoveAds(bool removed) {
    // Passing false stores false and keeps the key, so IsAdsRemoved has to read the value as well
    // as find the key.
    CPlayerPrefs::Current().SetBool(PrefCatalogue::REMOVE_ADS, removed);
}

bool IsAdsRemoved() {
    return CPlayerPrefs::Current().HasKey(PrefCatalogue::REMOVE_ADS) &&
           CPlayerPrefs::Current().GetBool(PrefCatalogue::REMOVE_ADS, false);
}

}  // namespace orbrail::CUtils
