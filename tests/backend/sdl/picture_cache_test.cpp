// The kept pictures of the window: read back as kept, and a FIFO in place of one is passed
// over at once (it is drawn anew) instead of holding the window's start.
#include <filesystem>
#include <set>
#include <string>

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
