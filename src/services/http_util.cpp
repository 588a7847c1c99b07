/*
 * Runs GET requests as routines and hands their bodies to callbacks. Request starts RequestOne or
 * RequestTwo, which obtain a request from Get, suspend on Completion until its done flag is set,
 * and then branch on whether the error text is empty. Update drives the web client once per frame,
 * so a waiting routine depends on the instance that Get creates.
 */
#include "services/http_util.h"

#include <memory>

#include "engine/engine.h"
#include "engine/node.h"
#include "platform/log.h"
#include "services/service_settings.h"
#include "ui/donot_destroy_on_load.h"
#include "services/services_state.h"

namespace orbrail {

namespace {

// The address and the callback are taken by value so that the routine's frame owns them while it
// is suspended; references to the caller's arguments could dangle before the answer comes.
Routine RequestOne(std::string url, HttpUtil::HttpRequestEventHandle eventHandle) {
    const auto request = HttpUtil::Get(url, ServiceSettings::Current().documentLimits);
    co_await Completion(request);
    const WebResponse& response = request->response;
    if (response.error.empty()) {
        HttpUtil::Instance().onHttpRequestCompleted(response.body, eventHandle);
    } else {
        HttpUtil::LogFailure(url, response.error);
    }
}

Routine RequestTwo(std::string url, HttpUtil::HttpRequestEventHandle complete,
                   HttpUtil::HttpRequestEventHandle error) {
    const auto request = HttpUtil::Get(url, ServiceSettings::Current().documentLimits);
    co_await Completion(request);
    // This refers into the request, which the local shared pointer keeps alive until the routine
    // ends.
    const WebResponse& response = request->response;
    if (response.error.empty()) {
        HttpUtil::Instance().onHttpRequestCompleted(response.body, complete);
    } else {
        HttpUtil::LogFailure(url, response.error);
        HttpUtil::Instance().onHttpRequestFailed(response.body, error);
    }
}

}  // namespace

HttpUtil& HttpUtil::Instance() {
    return RunWideInstance(_Instance, "HttpCtrl");
}

void HttpUtil::Request(std::string url, HttpRequestEventHandle eventHandle) {
    StartRoutine(RequestOne(std::move(url), std::move(eventHandle)));
}

void HttpUtil::Request(std::string url, HttpRequestEventHandle eventHandleForComplete,
                       HttpRequestEventHandle eventHandleForError) {
    StartRoutine(RequestTwo(std::move(url), std::move(eventHandleForComplete),
                            std::move(eventHandleForError)));
}

void HttpUtil::onHttpRequestCompleted(const std::string& requestText,
                                      const HttpRequestEventHandle& eventHandle) {
    if (eventHandle) eventHandle(requestText);
}

void HttpUtil::onHttpRequestFailed(const std::string& requestText,
                                   const HttpRequestEventHandle& eventHandle) {
    if (eventHandle) eventHandle(requestText);
}

std::shared_ptr<WebRequest> HttpUtil::Get(std::string url, const WebLimits& limits,
                                          const WebValidators& validators) {
    // Called for its side effect only: without the instance no Update would run, and a routine
    // waiting for this request would never resume.
    Instance();
    return WebClient::Current().Get(std::move(url), limits, validators);
}

void HttpUtil::Update() {
    WebClient& client = WebClient::Current();
    const int waitMs = GameRun::Current().part<ServicesState>().httpWaitPerFrameMs;
    // A wait of zero or less leaves only the poll, and with nothing pending the frame is not held
    // up either.
    if (waitMs > 0 && client.Pending() > 0) client.Wait(waitMs);
    client.Poll();
}

// The predicate is made here rather than in the awaiting routine's expression: it captures
// a plain pointer, and the routine's frame owns the request.
void WebRequestAwaitable::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    const WebRequest* waited = request;
    UntilAwaitable until{[waited] { return waited->done; }};
    until.await_suspend(h);
}

std::string HttpUtil::ErrorLine(const std::string& url, const std::string& error) {
    return "<====== http request error! =======> info: url=>" + url + " request error: " + error;
}

void HttpUtil::LogFailure(const std::string& url, const std::string& error) {
    // Offline is recognised by comparing the whole error text, so that constant must stay exactly
    // what the offline client reports.
    const bool offline = error == OfflineWebClient::NO_SERVICE_ERROR;
    Debug::Write(offline ? Debug::Level::Info : Debug::Level::Warning, ErrorLine(url, error));
}

}  // namespace orbrail
