#include "backend/sdl/picture_cache.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "art/picture_art.h"
#include "platform/file_read.h"

namespace orbrail::sdl {

namespace {

// A kept picture: these 8 bytes, its width and height as 32-bit little-endian numbers,
// then its RGBA bytes, rows top to bottom.
constexpr std::array<char, 8> PICTURE_MAGIC = {'O', 'R', 'B', 'P', 'I', 'C', '1', '\n'};
constexpr std::size_t PICTURE_HEADER = 16;
constexpr std::string_view KEPT_BACKGROUND = "bg/";
// A level's track, named by art::TrackPictureName: the prefix and 16 hex digits.
constexpr std::string_view KEPT_TRACK = "track/";
constexpr std::size_t TRACK_DIGITS = 16;
// Kept tracks beyond this many (each 2 MiB at 540 x 960, 8 MiB at 1080 x 1920; a campaign
// has one per level) go, the least recently used first: the folder stays a few tens of MiB.
constexpr std::size_t MAX_KEPT_TRACKS = 12;
constexpr std::string_view TRACK_FILE = "-track-";

bool IsTrackName(std::string_view name) {
    if (name.size() != KEPT_TRACK.size() + TRACK_DIGITS ||
        name.substr(0, KEPT_TRACK.size()) != KEPT_TRACK)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(KEPT_TRACK.size()), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void PutU32(char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>((v >> (8 * i)) & 0xffu);
}

std::uint32_t GetU32(const char* at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    return v;
}

}  // namespace

bool PictureCache::Keeps(std::string_view name) {
    return name.substr(0, KEPT_BACKGROUND.size()) == KEPT_BACKGROUND || IsTrackName(name);
}

std::filesystem::path PictureCache::File(std::string_view name, int width, int height) const {
    if (IsTrackName(name)) {
        // The digest already covers the track's own drawing version.
        return dir_ / ("picture-v" + std::to_string(art::PICTURE_VERSION) + "-track-" +
                       std::string(name.substr(KEPT_TRACK.size())) + "-" + std::to_string(width) +
                       "x" + std::to_string(height) + ".rgba");
    }
    // Named by the theme the picture shows, not by the name a level gave it: any name of the
    // same theme shares the file, and no name can reach outside the folder.
    // A chapter band of the map is named by its chapter.
    const int chapter = art::ChapterBandOf(name);
    const std::string shown =
        chapter != 0
            ? "chapter" + std::to_string(chapter)
            : "bg" + std::to_string(art::BackgroundTheme(name.substr(KEPT_BACKGROUND.size())));
    return dir_ / ("picture-v" + std::to_string(art::PICTURE_VERSION) + "-" + shown + "-" +
                   std::to_string(width) + "x" + std::to_string(height) + ".rgba");
}

std::optional<art::Image> PictureCache::Load(std::string_view name, int width, int height) const {
    if (!Keeps(name) || width <= 0 || height <= 0) return std::nullopt;
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    // Read as a regular file of exactly its size: a FIFO or a device in its place is
    // passed over without waiting for it.
    RegularFile in(File(name, width, height), PICTURE_HEADER + bytes);
    if (!in || in.size() != PICTURE_HEADER + bytes) return std::nullopt;
    std::array<char, PICTURE_HEADER> header{};
    if (!in.Read(header.data(), header.size()) ||
        std::memcmp(header.data(), PICTURE_MAGIC.data(), PICTURE_MAGIC.size()) != 0 ||
        GetU32(header.data() + 8) != static_cast<std::uint32_t>(width) ||
        GetU32(header.data() + 12) != static_cast<std::uint32_t>(height))
        return std::nullopt;
    art::Image image(width, height);
    if (!in.Read(image.rgba.data(), bytes)) return std::nullopt;
    if (IsTrackName(name)) {
        // Marks the track as used, for the pruning in Store.
        std::error_code ec;
        std::filesystem::last_write_time(File(name, width, height),
                                         std::filesystem::file_time_type::clock::now(), ec);
    }
    return image;
}

void PictureCache::Store(std::string_view name, const art::Image& image) const {
    if (!Keeps(name) || image.Empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    const std::filesystem::path file = File(name, image.width, image.height);
    // Written under a name of its own and then renamed over the kept one, so a reader never
    // sees half a file, even with two runs or two threads keeping the same picture.
    static std::atomic<unsigned> written{0};
    const std::filesystem::path temp =
        file.string() + "." +
        std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()) ^
                       (static_cast<std::size_t>(written.fetch_add(1)) << 1) ^
                       reinterpret_cast<std::uintptr_t>(&image)) +
        ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        std::array<char, PICTURE_HEADER> header{};
        std::memcpy(header.data(), PICTURE_MAGIC.data(), PICTURE_MAGIC.size());
        PutU32(header.data() + 8, static_cast<std::uint32_t>(image.width));
        PutU32(header.data() + 12, static_cast<std::uint32_t>(image.height));
        out.write(header.data(), header.size());
        out.write(reinterpret_cast<const char*>(image.rgba.data()),
                  static_cast<std::streamsize>(image.rgba.size()));
        if (!out) {
            out.close();
            std::filesystem::remove(temp, ec);
            return;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return;
    }
    if (IsTrackName(name)) PruneTracks();
}

void PictureCache::PruneTracks() const {
    struct Kept {
        std::filesystem::file_time_type used;
        std::filesystem::path file;
    };
    std::vector<Kept> tracks;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.rfind("picture-v", 0) != 0 || file.find(TRACK_FILE) == std::string::npos ||
            !file.ends_with(".rgba") || !it->is_regular_file(ec))
            continue;
        tracks.push_back({it->last_write_time(ec), it->path()});
    }
    if (tracks.size() <= MAX_KEPT_TRACKS) return;
    std::sort(tracks.begin(), tracks.end(),
              [](const Kept& a, const Kept& b) { return a.used > b.used; });
    for (std::size_t i = MAX_KEPT_TRACKS; i < tracks.size(); ++i)
        std::filesystem::remove(tracks[i].file, ec);
}

}  // namespace orbrail::sdl
