#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "platform/web_client.h"

namespace orbrail {

// Plain-text GET requests with callbacks, and the one place that moves the web client on:
// the instance polls it once per frame. Each request is a routine of the instance; a request
// started with Get belongs to the routine that waits for it and ends with it.
class HttpUtil : public Behaviour {
  public:
    using HttpRequestEventHandle = std::function<void(const std::string&)>;

    static inline orbrail::Instance<HttpUtil> _Instance;
    // The single instance, made on first use on a node "HttpCtrl" kept across scene loads.
    static HttpUtil& Instance();

    // GET; on success the callback gets the body, on failure the error is logged and nothing
    // is called.
    void Request(std::string url, HttpRequestEventHandle eventHandle);
    // GET; the body goes to `eventHandleForComplete` on success, else to
    // `eventHandleForError` (the body received, which may be empty).
    void Request(std::string url, HttpRequestEventHandle eventHandleForComplete,
                 HttpRequestEventHandle eventHandleForError);
    void onHttpRequestCompleted(const std::string& requestText,
                                const HttpRequestEventHandle& eventHandle);
    void onHttpRequestFailed(const std::string& requestText,
                             const HttpRequestEventHandle& eventHandle);

    // Starts a GET for a routine, which then waits with
    //     co_await Completion(request);
    // and reads request->response. Makes sure the instance exists, so the request is polled;
    // the request is cancelled when the routine ends before it completes. With validators
    // the request is conditional (see WebResponse::notModified).
    static std::shared_ptr<WebRequest> Get(std::string url, const WebLimits& limits,
                                           const WebValidators& validators = {});

    // Each frame waits for the network as the run's ServicesState::httpWaitPerFrameMs says.
    void Update() override;

    // The log line of a failed request.
    static std::string ErrorLine(const std::string& url, const std::string& error);
    // Logs ErrorLine: a warning, or information only when no web service is configured (the
    // run is offline by choice, and every request fails the same way).
    static void LogFailure(const std::string& url, const std::string& error);
};

// Awaits a request started by HttpUtil::Get: resumes in the first routine phase after it has
// completed. The caller keeps the request alive (its routine frame holds it).
struct WebRequestAwaitable {
    const WebRequest* request;
    bool await_ready() const noexcept { return request->done; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};
inline WebRequestAwaitable Completion(const std::shared_ptr<WebRequest>& request) {
    return {request.get()};
}

}  // namespace orbrail
