/*
 * These tests fetch pictures from a local web server into a temporary data folder and check what
 * is written, delivered and refused. Downloads run as routines on an owner object, and their
 * results arrive by callback while the engine is stepped, so a test starts a routine and then
 * waits for a condition or for everything to settle. The cache names a file by the last part of
 * the address's path, which lets different addresses share one file. The last two tests call the
 * decoder and the sprite maker directly, without a server.
 */
#include <gtest/gtest.h>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "platform/log.h"
#include "service_fixture.h"
#include "services/c_utils_web.h"

namespace orbrail {
namespace {

class PictureCacheTest : public ServicesTest {
  protected:
    void SetUp() override {
        // The base fixture goes first because it provides the engine used below.
        ServicesTest::SetUp();
        png = PngBytes(8, 6);
        // All of these serve a valid picture, so where one is refused the reason is its name and
        // not its content.
        for (const char* path : {"/a/pic.png", "/b/pic.png", "/pics/", "/pics/..", "/pics/prefs.db",
                                 "/pics/settings.json", "/pics/.hidden", "/pics/%2e%2e"}) {
            server.Serve(path, png, "image/png");
        }
        // The declared type says PNG while the body does not, so a loader that relied on the type
        // alone would accept it.
        server.Serve("/pics/text.png", "<html>not a picture</html>", "image/png");
        // Five MiB, or 5242880 bytes, each equal to the first byte of the PNG signature.
        server.Serve("/pics/huge.png", std::string(5 * 1024 * 1024, '\x89'), "image/png");
        server.Serve("/pics/to-file.png",
                     [](httplib::Response& r) { r.set_redirect("file:///etc/passwd"); });
        UseServer(server);
        owner = engine->CreateNode("owner")->AddComponent<Behaviour>();
    }

    // Caches the picture and returns the result passed to the callback (nothing if none).
    std::optional<bool> Cache(const std::string& url) {
        // The optional tells a callback that reported false from one that never came. The callback
        // writes to this local by reference, so the function waits for it before returning.
        std::optional<bool> result;
        owner->StartRoutine(CUtils::CachePicture(url, [&](bool ok) { result = ok; }));
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); })) << url;
        return result;
    }

    std::string png;
    LocalWebServer server;
    Behaviour* owner = nullptr;
};

TEST_F(PictureCacheTest, CachesAPictureInItsOwnFolderUnderItsName) {
    const std::string url = server.Url("/a/pic.png");
    EXPECT_FALSE(CUtils::IsCacheExists(url));
    EXPECT_EQ(Cache(url), true);
    EXPECT_EQ(DataFiles(), std::vector<std::string>{"pictures/pic.png"});
    EXPECT_TRUE(CUtils::IsCacheExists(url));
    // Another folder and a query name the same file.
    EXPECT_EQ(CUtils::GetLocalPath(server.Url("/b/pic.png?size=2")), CUtils::GetLocalPath(url));
    // The file is read in binary and compared byte for byte, so the download must be stored as
    // received and not encoded again.
    std::ifstream in(dataDir / "pictures" / "pic.png", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), png);
}

TEST_F(PictureCacheTest, HostileDownloadsAndNamesWriteNothing) {
    const std::vector<std::string> paths = {
        "/pics/missing.png", "/pics/text.png", "/pics/huge.png", "/pics/to-file.png",
        "/pics/",            "/pics/..",       "/pics/prefs.db", "/pics/settings.json",
        "/pics/.hidden",     "/pics/%2e%2e",
    };
    for (const std::string& path : paths) {
        // A new capture for each path makes every failure log for itself; an earlier line cannot
        // stand in for it.
        Debug::Capture log;
        EXPECT_EQ(Cache(server.Url(path)), false) << path;
        EXPECT_FALSE(log.Lines().empty()) << path << ": no log line";
        EXPECT_FALSE(CUtils::IsCacheExists(server.Url(path))) << path;
    }
    // The whole data folder is checked after all the attempts, so a partial file or one under
    // another name would show up too.
    EXPECT_EQ(DataFiles(), std::vector<std::string>{});
}

TEST_F(PictureCacheTest, LoadPictureTakesTheCacheFirstAndFallsBackToIt) {
    int delivered = 0;
    std::shared_ptr<const Texture> last;
    const auto callback = [&](std::shared_ptr<const Texture> texture) {
        ++delivered;
        last = std::move(texture);
    };
    // Nothing cached and the request fails: the callback is never called.
    owner->StartRoutine(CUtils::LoadPicture(server.Url("/gone/pic.png"), callback, 8, 6, false));
    // No callback is expected, so there is no condition to wait for; the test lets the work finish
    // before checking the count.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(delivered, 0);

    // A download is delivered and cached.
    owner->StartRoutine(CUtils::LoadPicture(server.Url("/a/pic.png"), callback, 8, 6, false));
    ASSERT_TRUE(RunUntil([&] { return delivered == 1; }));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->width, 8);
    EXPECT_EQ(last->height, 6);
    EXPECT_TRUE(CUtils::IsCacheExists(server.Url("/a/pic.png")));

    // With the cache: delivered at once, no request.
    const int requests = server.requests;
    owner->StartRoutine(CUtils::LoadPicture(server.Url("/a/pic.png"), callback, 8, 6, true));
    // The count is already 2 before any further step of the engine, so a cached picture is
    // delivered inside StartRoutine itself. Settling afterwards shows that no second delivery or
    // request follows.
    EXPECT_EQ(delivered, 2);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.requests, requests);
    EXPECT_EQ(delivered, 2);

    // Without using the cache, a failing request still falls back to it.
    owner->StartRoutine(CUtils::LoadPicture(server.Url("/gone/pic.png"), callback, 8, 6, false));
    // The address that failed at the start now delivers, because its last part, pic.png, matches
    // the file cached from the other folder.
    ASSERT_TRUE(RunUntil([&] { return delivered == 3; }));
}

TEST_F(PictureCacheTest, APictureThatDoesNotDecodeIsNeverDelivered) {
    int delivered = 0;
    owner->StartRoutine(CUtils::LoadPicture(
        server.Url("/pics/text.png"), [&](auto) { ++delivered; }, 8, 6, false));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(delivered, 0);
    // A damaged cached copy is refused too.
    std::filesystem::create_directories(dataDir / "pictures");
    // Writing the file directly goes round the checks made on a download, so the refusal has to
    // come from decoding the local copy.
    std::ofstream(dataDir / "pictures" / "broken.png") << "garbage";
    EXPECT_FALSE(CUtils::LoadFromLocal([&](auto) { ++delivered; },
                                       (dataDir / "pictures" / "broken.png").string(), 8, 6));
    EXPECT_EQ(delivered, 0);
}

TEST_F(PictureCacheTest, ARoutineStoppedWithItsOwnerCallsNothing) {
    int delivered = 0;
    owner->StartRoutine(CUtils::LoadPicture(
        server.Url("/a/pic.png"), [&](auto) { ++delivered; }, 8, 6, false));
    // The owner is destroyed before the download can finish; its routine ends with it, so neither
    // the callback nor the write to the cache happens.
    Destroy(owner->node());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(DataFiles(), std::vector<std::string>{});
}

TEST(PictureDecodeTest, RefusesAbsurdSizesFromTheHeaderAlone) {
    // A PNG signature and header claiming 100000 x 100000 pixels, and nothing else.
    std::string header = "\x89PNG\r\n\x1a\n";
    // The explicit lengths are needed because the literals contain zero bytes, where a plain
    // conversion would stop. The header's length is 13: two four-byte sizes of 0x000186a0, which
    // is 100000, and five more bytes.
    header += std::string("\0\0\0\x0dIHDR", 8);
    header += std::string("\x00\x01\x86\xa0\x00\x01\x86\xa0", 8);
    header += std::string(5, '\0');
    const auto read = ReadPictureHeader(header);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 100000);
    std::string error;
    // The header reads well, yet decoding must refuse it: 100000 x 100000 is ten thousand million
    // pixels, far too many to make room for.
    EXPECT_EQ(DecodePicture(header, error), nullptr);
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
    // The first text is too short to hold a header; the second is long enough but lacks the PNG
    // signature.
    EXPECT_FALSE(ReadPictureHeader("GIF8"));
    EXPECT_FALSE(ReadPictureHeader("plain text, long enough to be read as a header"));
}

TEST(PictureDecodeTest, CreateSpriteKeepsToTheTexture) {
    auto texture = std::make_shared<Texture>();
    texture->width = 200;
    texture->height = 100;
    // A size within the texture is kept. 150 pixels measure 1.5 world units, so 100 pixels make
    // one unit, and the pivot is in the middle.
    const Sprite fits = CUtils::CreateSprite(texture, 150, 100);
    EXPECT_EQ(fits.width, 150);
    EXPECT_FLOAT_EQ(fits.WorldSize().x, 1.5f);
    EXPECT_FLOAT_EQ(fits.pivot.x, 0.5f);
    // A size beyond the texture is cut to it on each axis, here from 5000 x 5000 to 200 x 100.
    const Sprite cut = CUtils::CreateSprite(texture, 5000, 5000);
    EXPECT_EQ(cut.width, 200);
    EXPECT_EQ(cut.height, 100);
}

}  // namespace
}  // namespace orbrail
