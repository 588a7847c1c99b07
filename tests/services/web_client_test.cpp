/*
 * Runs the web client against a small server on this machine and checks what comes back, then
 * checks the address functions it depends on with tables of cases. The fixture sets up routes that
 * answer well, too long, too slowly or with a redirect. A test makes a client and asks for a route
 * through Fetch, which calls Wait and Poll until the request is done, because a request completes
 * through those calls. The server counts the requests it receives, and tests compare that count to
 * prove that a refused request never arrived.
 */
#include <gtest/gtest.h>

#include "platform/web_address.h"
#include "support/services_test.h"

namespace orbrail {
namespace {

// The routes set here are shared by the tests, which add their own where they need more. Each test
// makes its own client, since the options under test are fixed when it is built.
class WebClientTest : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        server.Serve("/doc.txt", "hello");
        // 300 KiB, above the cap of 256 KiB that the test of hostile answers sets. This body has a
        // known length; the next route sends one without.
        server.Serve("/huge", std::string(300 * 1024, 'x'));
        // No length announced: the cap must hold while the body streams in.
        server.Serve("/huge-stream", [](httplib::Response& r) {
            r.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
                const std::string chunk(64 * 1024, 'y');
                // Up to 64 pieces of 64 KiB, 4 MiB in all, far beyond the cap. A failed write
                // means the client has hung up, and returning false ends the answer early.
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
                // One byte each 20 ms and no call to done, so the server keeps asking for more
                // until a write fails. Data keeps trickling in, so the client cannot count on
                // silence to notice the problem.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return sink.write("z", 1);
            });
        });
        server.Serve("/to-file", [](httplib::Response& r) { r.set_redirect("file:///etc/passwd"); });
        server.Serve("/to-ftp", [](httplib::Response& r) { r.set_redirect("ftp://127.0.0.1/x"); });
        server.Serve("/to-doc", [this](httplib::Response& r) { r.set_redirect(server.Url("/doc.txt")); });
    }

    // A client that may reach the local test server, as one whose service root is on it.
    static CurlWebClient::Options Local(std::size_t maxTransfers = 4) {
        CurlWebClient::Options options;
        options.maxTransfers = maxTransfers;
        options.localAddresses = AddressKind::Loopback;
        return options;
    }

    // Drives one request to its end, for at most five seconds, so a client that hangs fails the
    // test instead of blocking it. Keeping `request` in a local matters, as Poll cancels a request
    // that nobody holds any more. On a timeout the failure is recorded and the unfinished response
    // is still returned, because ASSERT cannot be used in a function with a result.
    WebResponse Fetch(WebClient& client, const std::string& url, WebLimits limits,
                      const WebValidators& validators = {}) {
        const auto request = client.Get(url, limits, validators);
        const auto start = std::chrono::steady_clock::now();
        while (!request->done && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
            client.Wait(20);
            client.Poll();
        }
        EXPECT_TRUE(request->done) << url;
        return request->response;
    }

    // A member, so it outlives the clients, which are locals of the test bodies.
    LocalWebServer server;
};

// The redirected request must end like the direct one: the status is that of the final document,
// 200, and not that of the redirect.
TEST_F(WebClientTest, GetsDocumentsAndFollowsRedirectsWithinHttp) {
    CurlWebClient client(Local());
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
        // An empty text is found in any string, so for those cases only the presence of some error
        // is checked. "imed out" leaves off the first letter to match either capitalisation.
        std::string error;  // a part of the expected error
        // False makes no claim about the body: a 404 page or the bytes received before a timeout
        // may be there or not.
        bool bodyDropped;
    };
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
    CurlWebClient client(Local());
    // The third value is the cap on the body, 262144 bytes against the 307200 of /huge. The client
    // has to give up on /slow by its own limits, well within the five seconds that Fetch waits.
    WebLimits limits{1000, 400, 256 * 1024, nullptr};
    for (const Case& c : cases) {
        const WebResponse response = Fetch(client, c.url, limits);
        EXPECT_NE(response.error, "") << c.url;
        EXPECT_NE(response.error.find(c.error), std::string::npos) << c.url << ": " << response.error;
        if (c.bodyDropped) {
            EXPECT_EQ(response.body, "") << c.url;
        }
    }
    // Failed requests must leave the client as well, or they would go on taking up transfer slots.
    EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(WebClientTest, ARequestNobodyWaitsForIsCancelled) {
    CurlWebClient client(Local());
    // The returned pointer is dropped at the end of this statement, so nobody owns the request. It
    // still counts as pending until the next Poll notices and removes it.
    client.Get(server.Url("/slow"), {});
    EXPECT_EQ(client.Pending(), 1u);
    client.Poll();
    EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(WebClientTest, AtMostTheAllowedNumberOfTransfersRunAtOnce) {
    server.Serve("/picture", [](httplib::Response& r) {
        // Long enough for transfers to overlap; with instant answers a missing limit might never
        // show.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        r.set_content(std::string(64 * 1024, 'p'), "image/png");
    });
    CurlWebClient client(Local(3));
    // Holding the requests keeps them alive: Poll would cancel them otherwise. With three slots,
    // the twelve pictures need at least four rounds of 40 ms, far less than the ten seconds
    // allowed.
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 12; ++i)
        requests.push_back(client.Get(server.Url("/picture"), {}));
    const auto start = std::chrono::steady_clock::now();
    while (client.Pending() > 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        client.Wait(20);
        client.Poll();
    }
    for (const auto& request : requests) {
        ASSERT_TRUE(request->done);
        EXPECT_EQ(request->response.error, "");
        EXPECT_EQ(request->response.body.size(), 64u * 1024);
    }
    EXPECT_EQ(server.requests, 12);
    // The limit is checked from both ends. The server must not have seen more than three at a
    // time, and the client's own peak must be exactly three, so the slots are also put to use.
    EXPECT_LE(server.mostAnswering, 3);
    EXPECT_EQ(client.PeakTransfers(), 3u);
}

TEST_F(WebClientTest, ABudgetSharedByRequestsClosesAtThePictureThatDoesNotFit) {
    server.Serve("/picture", std::string(100 * 1000, 'p'), "image/png");
    const auto run = std::make_shared<WebBudget>("run", 10'000'000);
    // The document's budget draws on the run's as its parent, so each byte is charged to both. Two
    // pictures of 100,000 bytes fit into 250,000, and the third finds just 50,000 left.
    const auto document = std::make_shared<WebBudget>("document", 250'000, run);
    CurlWebClient client(Local(1));  // one at a time, so the order is fixed
    WebLimits limits;
    // Far above the size of one picture, so that the budget and not the limit per response is what
    // stops the transfer.
    limits.maxBytes = 1'000'000;
    limits.budget = document;
    std::vector<WebResponse> responses;
    for (int i = 0; i < 6; ++i)
        responses.push_back(Fetch(client, server.Url("/picture"), limits));
    EXPECT_EQ(responses[0].error, "");
    EXPECT_EQ(responses[1].error, "");
    for (int i = 2; i < 6; ++i) {
        EXPECT_NE(responses[i].error.find("the budget \"document\" of 250000 bytes is spent"),
                  std::string::npos) << i << ": " << responses[i].error;
        EXPECT_EQ(responses[i].body, "") << i;
    }
    // The third was cut short; the rest were skipped without a request.
    EXPECT_EQ(server.requests, 3);
    // Nothing is left although two whole pictures account for only 200,000 bytes. The picture that
    // did not fit closes the budget, so a smaller one later cannot slip in.
    EXPECT_EQ(document->Left(), 0u);
    // Names the budget that ran out: the document's own, not its parent, which still has plenty.
    EXPECT_EQ(document->Spent(), document.get());
    // The run's budget paid for what arrived, and no more than that.
    EXPECT_GE(run->Left(), 10'000'000u - 300'000u);
    // At least the two whole pictures were charged. The bound above allows for up to one more, as
    // part of the third arrived before it was cut.
    EXPECT_LE(run->Left(), 10'000'000u - 200'000u);
}

TEST_F(WebClientTest, ConditionalRequestsKeepTheCopyTheServerCallsCurrent) {
    // The route below captures this by reference, so changing it later in the test acts as a new
    // version of the document on the server.
    std::string etag = "\"v1\"";
    std::vector<std::string> asked;  // If-None-Match / If-Modified-Since of each request
    server.Serve("/doc", [&](const httplib::Request& request, httplib::Response& r) {
        // A header that is missing reads as an empty string, so a request without conditions is
        // recorded as a lone "|".
        asked.push_back(request.get_header_value("If-None-Match") + "|" +
                        request.get_header_value("If-Modified-Since"));
        r.set_header("ETag", etag);
        r.set_header("Last-Modified", "Tue, 02 Jan 2024 03:04:05 GMT");
        // The two headers are set before this branch, so the 304 carries them too. Returning here
        // leaves the answer without a body.
        if (request.get_header_value("If-None-Match") == etag) {
            r.status = 304;
            return;
        }
        r.set_content("body of " + etag, "text/plain");
    });
    server.Serve("/always-304", [](httplib::Response& r) { r.status = 304; });
    server.Serve("/bad-etag", [](httplib::Response& r) {
        // An ETag of 300 characters, too long for the client to keep; the document that comes with
        // it is good.
        r.set_header("ETag", std::string(300, 'e'));
        r.set_content("x", "text/plain");
    });
    CurlWebClient client(Local());
    const WebResponse first = Fetch(client, server.Url("/doc"), {});
    EXPECT_EQ(first.error, "");
    EXPECT_FALSE(first.notModified);
    EXPECT_EQ(first.body, "body of \"v1\"");
    EXPECT_EQ(first.validators.etag, "\"v1\"");
    EXPECT_EQ(first.validators.lastModified, "Tue, 02 Jan 2024 03:04:05 GMT");

    // The validators of the first answer go back with the request. The client reports that the
    // copy is current and gives an empty body, so the caller must still have the old one.
    const WebResponse second = Fetch(client, server.Url("/doc"), {}, first.validators);
    EXPECT_EQ(second.error, "");
    EXPECT_TRUE(second.notModified);
    EXPECT_EQ(second.status, 304);
    EXPECT_EQ(second.body, "");
    // A 304 still yields validators, which lets the next request below be built from this answer
    // instead of from the first.
    EXPECT_EQ(second.validators.etag, "\"v1\"");

    etag = "\"v2\"";
    // Sends v1 while the server now has v2, so the condition fails and the full new body arrives
    // with its new tag.
    const WebResponse third = Fetch(client, server.Url("/doc"), {}, second.validators);
    EXPECT_FALSE(third.notModified);
    EXPECT_EQ(third.body, "body of \"v2\"");
    EXPECT_EQ(third.validators.etag, "\"v2\"");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], "|");
    EXPECT_EQ(asked[1], "\"v1\"|Tue, 02 Jan 2024 03:04:05 GMT");

    // A 304 nobody asked for is no answer, and a header that cannot be sent back is not kept.
    EXPECT_NE(Fetch(client, server.Url("/always-304"), {}).error, "");
    const WebResponse bad = Fetch(client, server.Url("/bad-etag"), {});
    EXPECT_EQ(bad.error, "");
    // The answer itself is accepted without error; just the tag is dropped, so the next request
    // for this document would go out without that condition.
    EXPECT_EQ(bad.validators.etag, "");
}

TEST_F(WebClientTest, ConnectionsGoOnlyToAddressesOfAnAllowedKind) {
    // Every address here is refused before a socket is made: nothing leaves 127.0.0.0/8.
    server.Serve("/to-private", [](httplib::Response& r) { r.set_redirect("http://10.1.2.3/x"); });
    server.Serve("/to-metadata",
                 [](httplib::Response& r) { r.set_redirect("http://169.254.169.254/latest/meta-data"); });
    server.Serve("/to-link-local-v6", [](httplib::Response& r) { r.set_redirect("http://[fe80::1]/x"); });
    server.Serve("/to-mapped", [](httplib::Response& r) { r.set_redirect("http://[::ffff:192.168.0.1]/x"); });
    // May reach loopback addresses and public ones, but no other local kind. The first request to
    // the test server is therefore allowed, and the check has to happen again for the target of
    // each redirect.
    CurlWebClient local(Local());
    const std::pair<const char*, const char*> redirects[] = {
        {"/to-private", "10.1.2.3 is a private address"},
        {"/to-metadata", "169.254.169.254 is a link-local address"},
        {"/to-link-local-v6", "fe80::1 is a link-local address"},
        {"/to-mapped", "192.168.0.1 is a private address"},
    };
    for (const auto& [path, error] : redirects) {
        const WebResponse response = Fetch(local, server.Url(path), {});
        EXPECT_NE(response.error.find(error), std::string::npos) << path << ": " << response.error;
    }
    // A client for a public service does not reach this machine, whatever the name said.
    const int before = server.requests;
    // Default options allow no local kind at all, so even the plain document on the test server is
    // refused before a request reaches it.
    CurlWebClient publicOnly;
    const WebResponse response = Fetch(publicOnly, server.Url("/doc.txt"), {});
    EXPECT_NE(response.error.find("127.0.0.1 is a loopback address"), std::string::npos)
        << response.error;
    EXPECT_EQ(server.requests, before);
}

TEST_F(WebClientTest, AnHttpsRequestIsNeverRedirectedToHttp) {
    const auto pem = dataDir / "test-ca.pem";
    TestCertificate certificate(pem);
    LocalWebServer secure(certificate);
    secure.Serve("/doc.txt", "secret");
    secure.Serve("/to-http", [this](httplib::Response& r) { r.set_redirect(server.Url("/doc.txt")); });
    secure.Serve("/to-https", [&](httplib::Response& r) { r.set_redirect(secure.Url("/doc.txt")); });
    // This route sits on the fixture's server but refers to the local `secure`, so it may be asked
    // for only while this test body runs.
    server.Serve("/to-https", [&](httplib::Response& r) { r.set_redirect(secure.Url("/doc.txt")); });
    CurlWebClient::Options options = Local();
    // The certificate and the client share this file, which lets the client verify the test
    // server.
    options.caFile = pem.string();
    CurlWebClient client(options);
    EXPECT_EQ(Fetch(client, secure.Url("/doc.txt"), {}).body, "secret");
    EXPECT_EQ(Fetch(client, secure.Url("/to-https"), {}).body, "secret");
    EXPECT_EQ(Fetch(client, server.Url("/to-https"), {}).body, "secret");  // http may go up
    // The count already includes the request for /to-https on the plain server, so the check below
    // compares with this value and not with zero.
    const int plainBefore = server.requests;
    const WebResponse down = Fetch(client, secure.Url("/to-http"), {});
    EXPECT_NE(down.error, "");
    EXPECT_EQ(down.body, "");
    EXPECT_EQ(server.requests, plainBefore);
}

TEST_F(WebClientTest, TheOfflineClientSendsNothing) {
    OfflineWebClient client;
    // The server is running and the address is good, so the count of zero at the end shows that
    // the client itself sends nothing. The request still finishes, with an error, so callers need
    // no special case.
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
    // The scheme comes back in lower case, and the last segment without query or fragment. It is
    // empty when the path ends in a slash or is missing, and ".." is returned as it stands, not
    // resolved. Addresses without a host, with a space or line break, or without a scheme are
    // refused.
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
        // An ASSERT, because the lines below read through the optional; the loop must not go on
        // with an empty one.
        ASSERT_EQ(address.has_value(), c.valid) << c.url;
        if (!c.valid) continue;
        EXPECT_EQ(address->scheme, c.scheme) << c.url;
        EXPECT_EQ(LastPathSegment(c.url).value(), c.last) << c.url;
    }
    EXPECT_TRUE(IsHttpAddress("https://h/x"));
    // Well formed and accepted by the parser, as the table shows, but not an address the web
    // client may fetch.
    EXPECT_FALSE(IsHttpAddress("ftp://h/x"));
}

TEST(WebAddressTest, ClassifiesIpAddressesAndAllowsOnlyPublicOnesAndTheRootsKind) {
    using K = AddressKind;
    struct Case {
        const char* ip;
        std::optional<AddressKind> kind;
    };
    const Case cases[] = {
        {"93.184.216.34", K::Public},      {"8.8.8.8", K::Public},
        {"127.0.0.1", K::Loopback},        {"127.255.0.9", K::Loopback},
        {"::1", K::Loopback},              {"[::1]", K::Loopback},
        {"10.0.0.1", K::Private},          {"172.16.0.1", K::Private},
        {"172.31.255.255", K::Private},    {"172.32.0.1", K::Public},
        {"192.168.1.1", K::Private},       {"100.64.0.1", K::Private},
        {"fd00::1", K::Private},           {"169.254.169.254", K::LinkLocal},
        {"fe80::1", K::LinkLocal},         {"fe80::1%eth0", K::LinkLocal},
        {"::ffff:10.0.0.1", K::Private},   {"::ffff:127.0.0.1", K::Loopback},
        {"::ffff:8.8.8.8", K::Public},     {"64:ff9b::a9fe:a9fe", K::LinkLocal},
        {"0.0.0.0", K::Reserved},          {"::", K::Reserved},
        {"255.255.255.255", K::Reserved},  {"224.0.0.1", K::Reserved},
        {"ff02::1", K::Reserved},          {"2606:4700::1111", K::Public},
        {"localhost", std::nullopt},       {"10.0.0", std::nullopt},
        {"0x7f.1", std::nullopt},          {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyIpAddress(c.ip), c.kind) << c.ip;

    // The second argument is the one local kind allowed besides public addresses; empty means
    // public only. Text that is not an address has no kind and is refused.
    EXPECT_TRUE(IsAddressAllowed("8.8.8.8", std::nullopt));
    EXPECT_FALSE(IsAddressAllowed("127.0.0.1", std::nullopt));
    EXPECT_TRUE(IsAddressAllowed("127.0.0.1", K::Loopback));
    EXPECT_FALSE(IsAddressAllowed("10.0.0.1", K::Loopback));  // a local root allows its own kind
    EXPECT_FALSE(IsAddressAllowed("0.0.0.0", K::Loopback));
    EXPECT_FALSE(IsAddressAllowed("not an address", std::nullopt));

    // Finds which local kind a configured root stands on, ignoring port, user part, brackets and
    // letter case. The name localhost counts as loopback. Another name or a public address gives
    // no kind, so such a root opens nothing local.
    EXPECT_EQ(LocalKindOfRoot("http://127.0.0.1:8080"), K::Loopback);
    EXPECT_EQ(LocalKindOfRoot("http://LocalHost:1/api"), K::Loopback);
    EXPECT_EQ(LocalKindOfRoot("https://[fe80::1]:443"), K::LinkLocal);
    EXPECT_EQ(LocalKindOfRoot("http://user@192.168.0.5"), K::Private);
    EXPECT_EQ(LocalKindOfRoot("https://games.example.com"), std::nullopt);
    EXPECT_EQ(LocalKindOfRoot("https://8.8.8.8"), std::nullopt);
}

}  // namespace
}  // namespace orbrail
