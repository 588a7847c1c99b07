#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include "engine/behaviour.h"
#include "engine/node.h"
#include "platform/log.h"
#include "progress/pref_catalogue.h"
#include "services/c_utils_web.h"
#include "services/connect_server.h"
#include "support/services_test.h"
#include "ui/donot_destroy_on_load.h"
#include "ui/ui_hooks.h"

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
        "/pics/missing.png",
        "/pics/text.png",
        "/pics/huge.png",
        "/pics/to-file.png",
        "/pics/",
        "/pics/..",
        "/pics/prefs.db",
        "/pics/settings.json",
        "/pics/.hidden",
        "/pics/%2e%2e",
    };
    for (const std::string& path : paths) {
        Debug::Capture log;
        EXPECT_EQ(Cache(server.Url(path)), false) << path;
        EXPECT_FALSE(log.Lines().empty()) << path << ": no log line";
        EXPECT_FALSE(CUtils::IsCacheExists(server.Url(path))) << path;
    }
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
    ASSERT_TRUE(Settle());
    EXPECT_EQ(delivered, 0);

    // A download is delivered and cached.
    owner->StartRoutine(CUtils::LoadPicture(server.Url("/a/pic.png"), callback, 8, 6, false));
    ASSERT_TRUE(RunUntil([&] { return delivered == 1; }));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->width, 8);
    EXPECT_EQ(last->height, 6);
    EXPECT_TRUE(CUtils::IsCacheExists(server.Url("/a/pic.png")));

    // With the cache: no request, and the picture is decoded off the frame, so it arrives
    // in a later frame rather than inside the call.
    const int requests = server.requests;
    owner->StartRoutine(CUtils::LoadPicture(server.Url("/a/pic.png"), callback, 8, 6, true));
    EXPECT_EQ(delivered, 1);
    ASSERT_TRUE(RunUntil([&] { return delivered == 2; }));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(server.requests, requests);
    EXPECT_EQ(delivered, 2);

    // Without using the cache, a failing request still falls back to it.
    owner->StartRoutine(CUtils::LoadPicture(server.Url("/gone/pic.png"), callback, 8, 6, false));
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
    std::ofstream(dataDir / "pictures" / "broken.png") << "garbage";
    std::optional<bool> found;
    owner->StartRoutine(CUtils::LoadFromLocal([&](auto) { ++delivered; },
                                              (dataDir / "pictures" / "broken.png").string(), 8, 6,
                                              [&](bool ok) { found = ok; }));
    ASSERT_TRUE(RunUntil([&] { return found.has_value(); }));
    EXPECT_EQ(found, false);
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

TEST_F(PictureCacheTest, APictureNamedLikeATemporaryKeepsItsOwnFile) {
    // The write of pic.png goes through a temporary of its own, never through the file of
    // another picture (pic.png.part), and leaves no temporary behind.
    server.Serve("/pics/pic.png.part", png, "image/png");
    EXPECT_EQ(Cache(server.Url("/pics/pic.png.part")), true);
    EXPECT_EQ(Cache(server.Url("/a/pic.png")), true);
    EXPECT_EQ(DataFiles(), (std::vector<std::string>{"pictures/pic.png", "pictures/pic.png.part"}));
}

// A file of the picture cache with these bytes, last used `secondsAgo`.
void PutCachedPicture(const std::filesystem::path& dataDir, const std::string& name,
                      const std::string& bytes, int secondsAgo) {
    const auto file = dataDir / "pictures" / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    std::filesystem::last_write_time(
        file, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

TEST_F(PictureCacheTest, TheStartKeepsOnlyThePicturesTheSavedGameNames) {
    ConnectServer::StoreCachedDocument(
        PrefCatalogue::Promotes(ServiceSettings::Current().serviceApiVersion),
        R"({"promotes": [{"package": "a.b", "featureUrl": "http://127.0.0.1:1/promo/feature.png"}]})");
    // An older API version's document names a picture too; it is no longer current.
    ConnectServer::StoreCachedDocument(
        PrefCatalogue::Promotes("/v0"),
        R"({"promotes": [{"package": "a.b", "featureUrl": "http://127.0.0.1:1/promo/old.png"}]})");
    CPlayerPrefs::Current().SetString(PrefCatalogue::FACEBOOK_MY_AVATAR_URL,
                                      "http://127.0.0.1:1/me.jpg?size=100");
    CPlayerPrefs::Current().SetString(PrefCatalogue::FACEBOOK_FRIENDS_AVATAR_URLS,
                                      "http://127.0.0.1:1/a/f1.png|http://127.0.0.1:1/b/f2.png");
    for (const char* name : {"feature.png", "me.jpg", "f1.png", "f2.png", "old.png",
                             "gone-friend.png", ".tmp-Ab12Cd", "stale.png.part"})
        PutCachedPicture(dataDir, name, png, 10);
    // The validators of a kept picture stay; those of a removed one go with it.
    for (const char* name : {".validators-feature.png", ".validators-old.png"})
        PutCachedPicture(dataDir, name, R"({"etag": "\"1\""})", 10);

    ASSERT_EQ(SetUpOnlineServices(dataDir), "");
    Debug::Capture log;
    GameRun::Current().part<UiHooks>().initInfo();
    // The folder is listed once the background thread is done with it.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(DataFiles(), (std::vector<std::string>{"pictures/.validators-feature.png",
                                                     "pictures/f1.png", "pictures/f2.png",
                                                     "pictures/feature.png", "pictures/me.jpg"}));
    for (const char* removed : {"old.png", "gone-friend.png", "stale.png.part"}) {
        EXPECT_TRUE(std::any_of(log.Lines().begin(), log.Lines().end(), [&](const std::string& l) {
            return l.find(removed) != std::string::npos &&
                   l.find("no document names it") != std::string::npos;
        })) << removed;
    }
}

TEST_F(PictureCacheTest, TheCacheKeepsToItsCapDroppingThePictureUsedLongestAgo) {
    ServiceSettings::Current().pictureCacheMaxBytes = 3 * png.size() + png.size() / 2;
    PutCachedPicture(dataDir, "p1.png", png, 300);
    PutCachedPicture(dataDir, "p2.png", png, 200);
    PutCachedPicture(dataDir, "p3.png", png, 100);
    // p1, the oldest file, is shown from the cache: it becomes the most recently used.
    std::optional<bool> found;
    owner->StartRoutine(CUtils::LoadFromLocal({}, (dataDir / "pictures" / "p1.png").string(), 8, 6,
                                              [&](bool ok) { found = ok; }));
    ASSERT_TRUE(RunUntil([&] { return found.has_value(); }));
    ASSERT_EQ(found, true);

    Debug::Capture log;
    EXPECT_EQ(Cache(server.Url("/a/pic.png")), true);
    EXPECT_EQ(DataFiles(),
              (std::vector<std::string>{"pictures/p1.png", "pictures/p3.png", "pictures/pic.png"}));
    EXPECT_TRUE(std::any_of(log.Lines().begin(), log.Lines().end(), [](const std::string& l) {
        return l.find("p2.png: removed from the picture cache, used longest ago") !=
               std::string::npos;
    }));
}

// A picture already cached is asked for again with its validators: the server answers 304 and
// the cached file stays as it is (each start used to download every picture whole again). A
// changed picture, and one whose cached file is gone, come whole.
TEST_F(PictureCacheTest, ACachedPictureIsAskedForWithItsValidators) {
    std::atomic<int> full{0}, notModified{0};
    std::string etag = "\"v1\"";
    std::mutex etagMutex;
    server.Serve("/tagged/pic.png", [&](const httplib::Request& request, httplib::Response& r) {
        std::lock_guard lock(etagMutex);
        r.set_header("ETag", etag);
        if (request.get_header_value("If-None-Match") == etag) {
            ++notModified;
            r.status = 304;
            return;
        }
        ++full;
        r.set_content(png, "image/png");
    });
    const std::string url = server.Url("/tagged/pic.png");
    EXPECT_EQ(Cache(url), true);
    EXPECT_EQ(Cache(url), true);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(notModified, 1);
    EXPECT_TRUE(CUtils::IsCacheExists(url));

    {
        std::lock_guard lock(etagMutex);
        etag = "\"v2\"";
    }
    EXPECT_EQ(Cache(url), true);
    EXPECT_EQ(full, 2);
    std::filesystem::remove(dataDir / "pictures" / "pic.png");
    EXPECT_EQ(Cache(url), true);
    EXPECT_EQ(full, 3);
    EXPECT_EQ(notModified, 1);
    EXPECT_TRUE(CUtils::IsCacheExists(url));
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
