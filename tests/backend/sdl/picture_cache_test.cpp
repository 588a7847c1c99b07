// The kept pictures of the window: read back as kept, and a FIFO in place of one is passed
// over at once (it is drawn anew) instead of holding the window's start.
#include <filesystem>

#include <gtest/gtest.h>

#include "backend/sdl/picture_cache.h"
#include "support/fifo.h"
#include "support/temp_folder.h"

namespace orbrail::sdl {
namespace {

TEST(KeptPictures, AKeptPictureIsReadBackAndAFifoInItsPlaceIsPassedOver) {
    const TempFolder dir("orbrail_kept_pictures");
    const PictureCache cache(dir.path());
    art::Image image(3, 2);
    for (std::size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<std::uint8_t>(i * 7);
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

}  // namespace
}  // namespace orbrail::sdl
