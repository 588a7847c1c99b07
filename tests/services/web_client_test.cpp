/*
 * Exercises the web client against a local server that the fixture fills with pages, then tests
 * address parsing without any server. Fetch is the common path: it starts a request, then
 * alternates Wait and Poll until the request is done, because the client is driven by its caller.
 * Failures come back as text in the response's error, next to the status and body.
 */
#include <gtest/gtest.h>

#include "platform/web_address.h"
#include "service_fixture.h"

namespace orbrail {
namespace {

class WebClientTest : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        server.Serve("/doc.txt", "hello");
        // 300 KiB, so it exceeds the 256 KiB cap that the failure test below sets.
        server.Serve("/huge", std::string(300 * 1024, 'x'));
        // No length announced: the cap must hold while the body streams in.
        server.Serve("/huge-stream", [](httplib::Response& r) {
            r.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
                const std::string chunk(64 * 1024, 'y');
                // 64 chunks of 64 KiB make 4 MiB. Four of them fill a 256 KiB cap exactly, so the
                // fifth is the one that goes over. A failed write means the client has stopped
                // reading, and returning false ends the stream early.
                for (int i = 0; i < 64; ++i) {
                    if (!sink.write(chunk.data(), chunk.size())) return false;
                }
                sink.done();
                return true;
            });
        });
        // A body that never ends, a byte now and then.
        server.Serve("/slow", [](httplib::Response& r) {
            r.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
                // At one byte every 20 ms, the five seconds Fetch allows bring about 250 bytes at
                // most, so the size cap cannot end this transfer; a time limit has to.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return sink.write("z", 1);
            });
        });
        server.Serve("/to-file", [](httplib::Response& r) { r.set_redirect("file:///etc/passwd"); });
        server.Serve("/to-ftp", [](httplib::Response& r) { r.set_redirect("ftp://127.0.0.1/x"); });
        server.Serve("/to-doc", [this](httplib::Response& r) { r.set_redirect(server.Url("/doc.txt")); });
    }

    WebResponse Fetch(CurlWebClient& client, const std::string& url, WebLimits limits) {
        // The request is held until the loop ends, because the client cancels one that nobody
        // holds. The five second bound turns a stuck transfer into a failed expectation instead of
        // a hung run.
        const auto request = client.Get(url, limits);
        const auto start = std::chrono::steady_clock::now();
        while (!request->done && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
            client.Wait(20);
            client.Poll();
        }
        EXPECT_TRUE(request->done) << url;
        return request->response;
    }

    LocalWebServer server;
};

TEST_F(WebClientTest, GetsDocumentsAndFollowsRedirectsWithinHttp) {
    CurlWebClient client;
    for (const char* path : {"/doc.txt", "/to-doc"}) {
        const WebResponse response = Fetch(client, server.Url(path), {});
        EXPECT_EQ(response.error, "") << path;
        EXPECT_EQ(response.status, 200) << path;
        EXPECT_EQ(response.body, "hello") << path;
    }
}

TEST_F(WebClientTest, HostileAnswersFailWithAClearErrorAndNoBodyOverTheCap) {
    struct Case {
        std::string url;
        std::string error;  // a part of the expected error
        bool bodyDropped;
    };
    // The error is matched by a part of its text: "imed out" fits both "Timed out" and "timed
    // out". Where bodyDropped is false the body is left unchecked.
    const std::vector<Case> cases = {
        {server.Url("/missing"), "HTTP status 404", false},
        {server.Url("/huge"), "over the limit", true},
        {server.Url("/huge-stream"), "over the limit", true},
        {server.Url("/slow"), "imed out", false},
        {server.Url("/to-file"), "", true},
        {server.Url("/to-ftp"), "", true},
        {"file:///etc/passwd", "refused", true},
        {"javascript:alert(1)", "refused", true},
        {"http://127.0.0.1:1/", "", true},
    };
    // One client runs all the cases in turn, so a transfer left behind by any failure shows up in
    // the final Pending count.
    CurlWebClient client;
    WebLimits limits{1000, 400, 256 * 1024};
    for (const Case& c : cases) {
        const WebResponse response = Fetch(client, c.url, limits);
        EXPECT_NE(response.error, "") << c.url;
        EXPECT_NE(response.error.find(c.error), std::string::npos) << c.url << ": " << response.error;
        if (c.bodyDropped) {
            EXPECT_EQ(response.body, "") << c.url;
        }
    }
    EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(WebClientTest, ARequestNobodyWaitsForIsCancelled) {
    CurlWebClient client;
    // The returned request is dropped at once. It still counts as pending until Poll finds that
    // nobody holds it.
    client.Get(server.Url("/slow"), {});
    EXPECT_EQ(client.Pending(), 1u);
    client.Poll();
    EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(WebClientTest, TheOfflineClientSendsNothing) {
    OfflineWebClient client;
    const auto request = client.Get(server.Url("/doc.txt"), {});
    client.Poll();
    EXPECT_TRUE(request->done);
    EXPECT_EQ(request->response.error, "no web service is configured");
    EXPECT_EQ(server.requests, 0);
}

TEST(WebAddressTest, SplitsAbsoluteAddressesAndRefusesTheRest) {
    struct Case {
        const char* url;
        bool valid;
        const char* scheme;
        const char* last;
    };
    const Case cases[] = {
        {"https://h.example/a/pic.png?x=1#f", true, "https", "pic.png"},
        {"HTTP://h:8080/pic.png", true, "http", "pic.png"},
        {"http://h/a/", true, "http", ""},
        {"http://h", true, "http", ""},
        {"http://h/a/..", true, "http", ".."},
        {"ftp://h/x", true, "ftp", "x"},
        {"http:///x", false, "", ""},
        {"http://h/a b", false, "", ""},
        {"http://h/\n", false, "", ""},
        {"pic.png", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto address = ParseWebAddress(c.url);
        // This has to stop the test on a mismatch, because the lines below dereference the
        // address.
        ASSERT_EQ(address.has_value(), c.valid) << c.url;
        if (!c.valid) continue;
        EXPECT_EQ(address->scheme, c.scheme) << c.url;
        EXPECT_EQ(LastPathSegment(c.url).value(), c.last) << c.url;
    }
    EXPECT_TRUE(IsHttpAddress("https://h/x"));
    EXPECT_FALSE(IsHttpAddress("ftp://h/x"));
}

}  // namespace
}  // namespace orbrail
