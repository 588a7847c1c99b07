// The kept pictures of the window: read back as kept, and a FIFO in place of one is passed
// over at once (it is drawn anew) instead of holding the window's start.
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "art/picture_art.h"
#include "backend/sdl/picture_cache.h"
#include "support/fifo.h"
#include "support/temp_folder.h"

namespace orbrail::sdl {
namespace {

TEST(KeptPictures, AKeptPictureIsReadBackAndAFifoInItsPlaceIsPassedOver) {
    const TempFolder dir("orbrail_kept_pictures");
    const PictureCache cache(dir.path());
    art::Image image(3, 2);
    for (std::size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = static_cast<std::uint8_t>(i * 7);
    cache.Store("bg/1", image);
    const auto back = cache.Load("bg/1", 3, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rgba, image.rgba);
    EXPECT_FALSE(cache.Load("bg/1", 2, 3)) << "another size is another file";

    const std::filesystem::path file = cache.File("bg/1", 3, 2);
    std::filesystem::remove(file);
    MakeFifo(file);
    ExpectReturnsPromptly(file, [&] { EXPECT_FALSE(cache.Load("bg/1", 3, 2)); });
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_FALSE(cache.Load("bg/1", 3, 2));
}

// Each chapter band of the map is kept in a file of its own: not in a theme's, whatever theme
// its name would hash to, nor in another chapter's.
TEST(KeptPictures, EachChapterBandIsKeptApartFromTheThemesAndTheOtherChapters) {
    const TempFolder dir("orbrail_kept_chapters");
    const PictureCache cache(dir.path());
    EXPECT_TRUE(PictureCache::Keeps("bg/chapter2"));
    std::set<std::filesystem::path> files;
    for (int theme = 1; theme <= 8; ++theme)
        files.insert(cache.File("bg/" + std::to_string(theme), 9, 24));
    for (int chapter = 1; chapter <= art::CHAPTERS; ++chapter)
        files.insert(cache.File(art::ChapterBandName(chapter), 9, 24));
    EXPECT_EQ(files.size(), 8u + art::CHAPTERS);
    art::Image band(9, 24);
    band.rgba.assign(band.rgba.size(), 200);
    cache.Store("bg/chapter3", band);
    EXPECT_FALSE(cache.Load("bg/chapter4", 9, 24));
    EXPECT_FALSE(cache.Load("bg/" + std::to_string(art::BackgroundTheme("chapter3")), 9, 24));
    ASSERT_TRUE(cache.Load("bg/chapter3", 9, 24));
}

}  // namespace
}  // namespace orbrail::sdl

namespace orbrail::sdl {
namespace {

// A track's kept file is named by its path set, width, drawing version and size; only names
// made by TrackPictureName are kept, so no name reaches outside the folder.
TEST(KeptPictures, ATracksKeyChangesWithItsPathsWidthVersionAndSize) {
    const std::vector<std::vector<glm::vec2>> tracks = {{{0, 0}, {0.5f, 0.2f}}, {{0.1f, 0.1f}}};
    const std::string name = art::TrackPictureName(tracks, 0.08f);
    EXPECT_EQ(name, art::TrackPictureName(tracks, 0.08f));
    EXPECT_EQ(name.size(), 6u + 16u);
    const std::vector<std::vector<glm::vec2>> moved = {{{0, 0}, {0.5f, 0.21f}}, {{0.1f, 0.1f}}};
    const std::vector<std::vector<glm::vec2>> split = {{{0, 0}}, {{0.5f, 0.2f}, {0.1f, 0.1f}}};
    for (const std::string& other :
         {art::TrackPictureName(moved, 0.08f), art::TrackPictureName(split, 0.08f),
          art::TrackPictureName(tracks, 0.09f),
          art::TrackPictureName(tracks, 0.08f, art::TRACK_VERSION + 1)})
        EXPECT_NE(other, name);

    const TempFolder dir("orbrail_kept_tracks");
    const PictureCache cache(dir.path());
    EXPECT_TRUE(PictureCache::Keeps(name));
    EXPECT_NE(cache.File(name, 270, 480), cache.File(name, 540, 960));
    EXPECT_EQ(cache.File(name, 270, 480).parent_path(), dir.path());
    for (const char* odd : {"track/1", "track/../../0123456789abcdef", "track/0123456789ABCDEF"})
        EXPECT_FALSE(PictureCache::Keeps(odd)) << odd;
}

// A dozen tracks are kept; a new one pushes out the least recently used, and reading a
// kept track counts as using it.
TEST(KeptPictures, OnlyTheMostRecentlyUsedTracksAreKept) {
    const TempFolder dir("orbrail_kept_track_limit");
    const PictureCache cache(dir.path());
    const art::Image image(2, 2);
    std::vector<std::string> names;
    for (int i = 0; i <= 12; ++i) {
        const std::vector<std::vector<glm::vec2>> tracks = {{{0, 0}, {static_cast<float>(i), 1}}};
        names.push_back(art::TrackPictureName(tracks, 0.1f));
    }
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int i = 0; i < 12; ++i) {
        cache.Store(names[i], image);
        // Older the later: names[11] is the least recently used.
        std::filesystem::last_write_time(cache.File(names[i], 2, 2),
                                         now - std::chrono::hours(i + 1));
    }
    ASSERT_TRUE(cache.Load(names[11], 2, 2));
    cache.Store(names[12], image);
    for (int i = 0; i <= 12; ++i)
        EXPECT_EQ(std::filesystem::exists(cache.File(names[i], 2, 2)), i != 10) << i;
}

}  // namespace
}  // namespace orbrail::sdl
