#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web_address.h"

namespace orbrail {

class WebBudget;

// Bounds of one web request: a request that has not connected within `connectTimeoutMs`, or
// not finished within `totalTimeoutMs`, fails; a body longer than `maxBytes` is dropped and
// the request fails. With a `budget`, every body byte received is taken from it (and its
// parents); a request whose budget runs short fails, and one whose budget is already spent
// when its turn comes is skipped without connecting.
struct WebLimits {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    std::size_t maxBytes = 256 * 1024;
    std::shared_ptr<WebBudget> budget;
};

// A number of body bytes that several requests share (all the pictures of one document, all
// the pictures of a run). A budget may have a parent: taking bytes takes them from both.
// Thread-safe.
class WebBudget {
  public:
    WebBudget(std::string name, std::uint64_t bytes, std::shared_ptr<WebBudget> parent = {});

    // Takes `bytes` from this budget and every parent; when one of them has less left, takes
    // nothing, closes that one (nothing is left in it from then on) and returns it (else
    // null).
    const WebBudget* Take(std::uint64_t bytes);
    // The first budget of the chain with nothing left, else null.
    const WebBudget* Spent() const;
    std::uint64_t Left() const;
    std::uint64_t Total() const { return total_; }
    const std::string& Name() const { return name_; }

  private:
    std::string name_;
    std::uint64_t total_;
    std::uint64_t left_;
    std::shared_ptr<WebBudget> parent_;
};

// What a client keeps of an earlier response of an address to ask whether it changed: the
// ETag and Last-Modified headers, as the server sent them (empty when it sent none).
struct WebValidators {
    std::string etag;
    std::string lastModified;
    bool empty() const { return etag.empty() && lastModified.empty(); }
};

// The outcome of a GET. `error` is empty exactly when the request succeeded: the server
// answered with a status below 400 and the whole body arrived within the limits. A failed
// request keeps the body received so far (empty when it was dropped for its size).
struct WebResponse {
    std::string error;
    long status = 0;  // the HTTP status, 0 when none was received
    std::string body;
    // A conditional request the server answered with 304: the copy the validators came
    // from is current; the body is empty. Only a request sent with validators can end so; a
    // 304 to any other request is an error.
    bool notModified = false;
    // The validators of a successful response (on a 304, those of the copy that is current):
    // send them with the next request of the same address. A header that is too long or
    // holds control characters is not kept.
    WebValidators validators;
};

// A request in flight. `done` turns true in the Poll that completes it, and `response` is
// final from then on.
struct WebRequest {
    std::string url;
    bool done = false;
    WebResponse response;
};

// Plain GETs of http and https addresses, run without blocking: Get starts a request and
// returns at once, and Poll, called once per frame on the main thread, completes the
// finished ones. A request whose WebRequest nobody but the client holds any more is
// cancelled at the next Poll (its routine was stopped). Redirects keep to http and https,
// and a request to an https address is only redirected to https; any other scheme fails it.
class WebClient {
  public:
    virtual ~WebClient() = default;

    // Starts a GET; with validators, a conditional one (If-None-Match, If-Modified-Since).
    std::shared_ptr<WebRequest> Get(std::string url, const WebLimits& limits,
                                    const WebValidators& validators = {}) {
        return Start(std::move(url), limits, validators);
    }
    virtual void Poll() = 0;
    // Blocks up to `milliseconds` until a request has completed (tools and tests that wait
    // for the network; the game's frame loop never calls it).
    virtual void Wait(int milliseconds) = 0;
    // Requests started and not yet completed or cancelled.
    virtual std::size_t Pending() const = 0;

    // The client in use; until one is set, an OfflineWebClient.
    static WebClient& Current();
    // Replaces it (null puts a fresh OfflineWebClient back).
    static void SetCurrent(std::shared_ptr<WebClient> client);

  protected:
    virtual std::shared_ptr<WebRequest> Start(std::string url, const WebLimits& limits,
                                              const WebValidators& validators) = 0;
};

// Sends nothing: every request fails at the next Poll with the error "no web service is
// configured". The game runs on it when no service address is set.
class OfflineWebClient final : public WebClient {
  public:
    static constexpr std::string_view NO_SERVICE_ERROR = "no web service is configured";

    void Poll() override;
    void Wait(int) override {}
    std::size_t Pending() const override { return pending_.size(); }

  protected:
    std::shared_ptr<WebRequest> Start(std::string url, const WebLimits& limits,
                                      const WebValidators& validators) override;

  private:
    std::vector<std::shared_ptr<WebRequest>> pending_;
};

// libcurl's multi interface, driven by a worker thread of the client's own: the connection
// and TLS set-up, the transfers and their time-outs all happen there, and the main thread
// only hands requests over and takes finished ones back. At most `maxTransfers` requests
// transfer at once; the others wait their turn in the order they were started. Every
// connection, a redirect's too, is checked against the address it resolved to: only public
// addresses, and the one kind of local address the service root itself is on, are reached.
class CurlWebClient final : public WebClient {
  public:
    struct Options {
        std::size_t maxTransfers = 4;
        // The non-public kind of address that may be reached (see LocalKindOfRoot).
        std::optional<AddressKind> localAddresses;
        // A PEM file of the certificates to trust instead of the system's (a service with a
        // private certificate authority); empty: the system's.
        std::string caFile;
    };

    CurlWebClient() : CurlWebClient(Options{}) {}
    explicit CurlWebClient(Options options);
    ~CurlWebClient() override;
    CurlWebClient(const CurlWebClient&) = delete;
    CurlWebClient& operator=(const CurlWebClient&) = delete;

    void Poll() override;
    void Wait(int milliseconds) override;
    std::size_t Pending() const override;

    // The most requests that were transferring at the same time so far.
    std::size_t PeakTransfers() const;

    struct Worker;  // the thread and everything only it touches

  protected:
    std::shared_ptr<WebRequest> Start(std::string url, const WebLimits& limits,
                                      const WebValidators& validators) override;

  private:
    std::unique_ptr<Worker> worker_;
    std::uint64_t nextId_ = 1;
    // Requests handed to the worker, by id, until they complete or are cancelled.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<WebRequest>>> pending_;
    // Requests refused before they were started; they complete at the next Poll.
    std::vector<std::shared_ptr<WebRequest>> refused_;
};

}  // namespace orbrail
