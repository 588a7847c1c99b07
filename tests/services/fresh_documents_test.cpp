#include <gtest/gtest.h>

#include "platform/log.h"
#include "progress/pref_catalogue.h"
#include "services/config_controller.h"
#include "services/connect_server.h"
#include "services/promote_controller.h"
#include "support/services_test.h"

namespace orbrail {
namespace {

// A service whose documents carry an ETag and honour If-None-Match, counting full answers
// and "not modified" ones per document.
class FreshDocumentsTest : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        picture = PngBytes(8, 6);
        for (const char* path : {"/pics/a.png", "/pics/b.png", "/pics/c.png"})
            server.Serve(path, picture, "image/png");
        Document("/config.txt", R"({"adPeriod":45})", "\"c1\"");
        Document("/promote.txt", Promotions(), "\"p1\"");
    }

    std::string Promotions() const {
        std::string list;
        for (const char* name : {"a", "b", "c"}) {
            if (!list.empty()) list += ",";
            list += R"({"type":0,"package":"org.example.)" + std::string(name) +
                    R"(","featureUrl":")" + server.Url("/pics/" + std::string(name) + ".png") + R"("})";
        }
        return R"({"promotes":[)" + list + "]}";
    }

    struct Counts {
        int full = 0;
        int notModified = 0;
        std::string lastAsked;  // If-None-Match of the last request
    };
    void Document(const std::string& path, std::string body, std::string etag) {
        server.Serve(path, [this, path, body, etag](const httplib::Request& request,
                                                    httplib::Response& r) {
            std::lock_guard lock(countsMutex);
            Counts& counts = served[path];
            counts.lastAsked = request.get_header_value("If-None-Match");
            r.set_header("ETag", etag);
            if (counts.lastAsked == etag) {
                ++counts.notModified;
                r.status = 304;
                return;
            }
            ++counts.full;
            r.set_content(body, "text/plain");
        });
    }
    Counts CountsOf(const std::string& path) {
        std::lock_guard lock(countsMutex);
        return served[path];
    }

    void Start() {
        CreateServiceControllers();
        ASSERT_TRUE(Settle());
    }

    LocalWebServer server;
    std::string picture;
    std::mutex countsMutex;
    std::map<std::string, Counts> served;
};

TEST_F(FreshDocumentsTest, AKeptDocumentTheServerCallsCurrentIsNotFetchedAgain) {
    UseServer(server);
    Start();
    EXPECT_EQ(CountsOf("/config.txt").full, 1);
    EXPECT_EQ(CountsOf("/promote.txt").full, 1);

    Restart();
    {
        Debug::Capture log;
        Start();
        bool logged = false;
        for (const std::string& line : log.Lines())
            logged = logged || line.find("config.txt: not changed") != std::string::npos;
        EXPECT_TRUE(logged);
    }
    for (const char* path : {"/config.txt", "/promote.txt"}) {
        EXPECT_EQ(CountsOf(path).full, 1) << path;
        EXPECT_EQ(CountsOf(path).notModified, 1) << path;
    }
    EXPECT_EQ(CountsOf("/config.txt").lastAsked, "\"c1\"");
    // The kept copies are what the game uses, and the kept list's pictures are still cached.
    EXPECT_EQ(ConfigController::Config().adPeriod, 45);
    ASSERT_TRUE(PromoteController::instance->promotes);
    EXPECT_EQ(PromoteController::instance->promotes->size(), 3u);
    EXPECT_EQ(DataFiles().size(), 3u);

    // A new version is taken, and its own tag is sent next time.
    Document("/config.txt", R"({"adPeriod":60})", "\"c2\"");
    Restart();
    Start();
    EXPECT_EQ(ConfigController::Config().adPeriod, 60);
    EXPECT_EQ(CountsOf("/config.txt").full, 2);
    Restart();
    Start();
    EXPECT_EQ(CountsOf("/config.txt").lastAsked, "\"c2\"");
    EXPECT_EQ(CountsOf("/config.txt").notModified, 2);
}

TEST_F(FreshDocumentsTest, TagsAreKeptOnlyForTheCopyTheyCameWith) {
    UseServer(server);
    Start();
    const std::string key = ConfigController::instance->KeyPref();
    EXPECT_EQ(ConnectServer::ReadValidators(key).etag, "\"c1\"");

    // A cached copy changed behind the service's back is asked for in full.
    ConnectServer::StoreCachedDocument(key, R"({"adPeriod":1})");
    EXPECT_TRUE(ConnectServer::ReadValidators(key).empty());
    Restart();
    Start();
    EXPECT_EQ(CountsOf("/config.txt").lastAsked, "");
    EXPECT_EQ(CountsOf("/config.txt").full, 2);
    EXPECT_EQ(ConfigController::Config().adPeriod, 45);

    // A refused document's tag is not kept: the next start asks in full again.
    Document("/config.txt", "{\"adPeriod\": 1,", "\"broken\"");
    Restart();
    Start();
    EXPECT_EQ(ConfigController::Config().adPeriod, 45);
    EXPECT_TRUE(ConnectServer::ReadValidators(key).empty());
    EXPECT_FALSE(CPlayerPrefs::Current().HasKey(PrefCatalogue::DocumentValidators(key)));
}

TEST_F(FreshDocumentsTest, ThePicturesOfADocumentStayWithinItsBudget) {
    // Room for one picture and a half: whichever comes second is cut short and closes the
    // budget, so one picture is cached and the other two are refused.
    ServiceSettings::Current().documentPictureBytes = picture.size() + picture.size() / 2;
    UseServer(server);
    Debug::Capture log;
    Start();
    EXPECT_EQ(DataFiles().size(), 1u);
    int skipped = 0;
    for (const std::string& line : log.Lines())
        skipped += line.find("pictures of " + server.Url("/promote.txt")) != std::string::npos;
    EXPECT_EQ(skipped, 2);
}

}  // namespace
}  // namespace orbrail
