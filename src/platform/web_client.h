#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace orbrail {

// Bounds of one web request: a request that has not connected within `connectTimeoutMs`, or
// not finished within `totalTimeoutMs`, fails; a body longer than `maxBytes` is dropped and
// the request fails.
struct WebLimits {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    std::size_t maxBytes = 256 * 1024;
};

// The outcome of a GET. `error` is empty exactly when the request succeeded: the server
// answered with a status below 400 and the whole body arrived within the limits. A failed
// request keeps the body received so far (empty when it was dropped for its size).
struct WebResponse {
    std::string error;
    long status = 0;  // the HTTP status, 0 when none was received
    std::string body;
};

// A request in flight. `done` turns true in the Poll that completes it, and `response` is
// final from then on.
struct WebRequest {
    std::string url;
    bool done = false;
    WebResponse response;
};

// Plain GETs of http and https addresses, run without blocking: Get starts a request and
// returns at once, and Poll, called once per frame on the main thread, moves every request
// on and completes the finished ones. A request whose WebRequest nobody but the client holds
// any more is cancelled at the next Poll (its routine was stopped). Redirects are followed
// only to http and https addresses; any other scheme fails the request.
class WebClient {
  public:
    virtual ~WebClient() = default;

    virtual std::shared_ptr<WebRequest> Get(std::string url, const WebLimits& limits) = 0;
    virtual void Poll() = 0;
    // Blocks up to `milliseconds` until a request has something to do (tools and tests that
    // wait for the network; the game's frame loop never calls it).
    virtual void Wait(int milliseconds) = 0;
    // Requests started and not yet completed or cancelled.
    virtual std::size_t Pending() const = 0;

    // The client in use; until one is set, an OfflineWebClient.
    static WebClient& Current();
    // Replaces it (null puts a fresh OfflineWebClient back).
    static void SetCurrent(std::shared_ptr<WebClient> client);
};

// Sends nothing: every request fails at the next Poll with the error "no web service is
// configured". The game runs on it when no service address is set.
class OfflineWebClient final : public WebClient {
  public:
    std::shared_ptr<WebRequest> Get(std::string url, const WebLimits& limits) override;
    void Poll() override;
    void Wait(int) override {}
    std::size_t Pending() const override { return pending_.size(); }

  private:
    std::vector<std::shared_ptr<WebRequest>> pending_;
};

// libcurl's multi interface: every request on its own easy handle, all moved on by Poll.
class CurlWebClient final : public WebClient {
  public:
    CurlWebClient();
    ~CurlWebClient() override;
    CurlWebClient(const CurlWebClient&) = delete;
    CurlWebClient& operator=(const CurlWebClient&) = delete;

    std::shared_ptr<WebRequest> Get(std::string url, const WebLimits& limits) override;
    void Poll() override;
    void Wait(int milliseconds) override;
    std::size_t Pending() const override;

    struct Transfer;  // one easy handle and its request

  private:
    void Finish(Transfer& transfer, int curlCode);
    void Remove(Transfer& transfer);

    void* multi_ = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers_;
    // Requests refused before they were started; they complete at the next Poll.
    std::vector<std::shared_ptr<WebRequest>> refused_;
};

}  // namespace orbrail
