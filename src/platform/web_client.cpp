/*
 * Runs web requests that the caller polls: Get hands back a shared WebRequest, and a later Poll
 * fills its response and sets `done`. The offline client fails what it is given, while the curl
 * client pairs each accepted request with a Transfer that owns its easy handle and feeds
 * ReceiveBody. Poll drives the multi handle, then passes each finished transfer to Finish for the
 * outcome and to Remove for the clean-up. Shared ownership of the WebRequest doubles as the cancel
 * signal, so the client must not keep extra references to it.
 */
#include "platform/web_client.h"

#include <algorithm>
#include <mutex>

#include <curl/curl.h>

#include "platform/web_address.h"
#include "platform/run_local.h"

namespace orbrail {

namespace {

// The process's client, or the current run's (offline at its start).
std::shared_ptr<WebClient>& CurrentWebClient() {
    static RunLocal<std::shared_ptr<WebClient>> client(
        [] { return std::shared_ptr<WebClient>(std::make_shared<OfflineWebClient>()); });
    return client;
}

constexpr const char* OFFLINE_ERROR = "no web service is configured";

}  // namespace

WebClient& WebClient::Current() {
    return *CurrentWebClient();
}

void WebClient::SetCurrent(std::shared_ptr<WebClient> client) {
    CurrentWebClient() = client ? std::move(client) : std::make_shared<OfflineWebClient>();
}

std::shared_ptr<WebRequest> OfflineWebClient::Get(std::string url, const WebLimits&) {
    auto request = std::make_shared<WebRequest>();
    request->url = std::move(url);
    pending_.push_back(request);
    return request;
}

void OfflineWebClient::Poll() {
    for (const auto& request : pending_) {
        request->response.error = OFFLINE_ERROR;
        request->done = true;
    }
    pending_.clear();
}

// Held by unique_ptr so that its address stays the same while transfers_ grows or shrinks: curl
// keeps raw pointers to it and to errorText until Remove.
struct CurlWebClient::Transfer {
    std::shared_ptr<WebRequest> request;
    CURL* easy = nullptr;
    std::size_t maxBytes = 0;
    bool overCap = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

// Called by curl for each piece of the body. A body of exactly maxBytes passes; with a limit of 10
// and 8 bytes held, a piece of 2 is added and a piece of 3 stops the transfer. The piece that
// crosses the limit is not stored.
std::size_t ReceiveBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<CurlWebClient::Transfer*>(user);
    const std::size_t bytes = size * count;
    std::string& body = transfer->request->response.body;
    if (body.size() + bytes > transfer->maxBytes) {
        transfer->overCap = true;
        return 0;  // any other count than `bytes` aborts the transfer
    }
    body.append(data, bytes);
    return bytes;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlWebClient::CurlWebClient() {
    InitCurlOnce();
    multi_ = curl_multi_init();
}

CurlWebClient::~CurlWebClient() {
    // Remove takes the entry out of transfers_, which ends the loop. Easy handles have to leave
    // the multi handle before it is cleaned up. Requests still in flight keep `done` false.
    while (!transfers_.empty())
        Remove(*transfers_.back());
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<WebRequest> CurlWebClient::Get(std::string url, const WebLimits& limits) {
    auto request = std::make_shared<WebRequest>();
    request->url = std::move(url);
    if (!IsHttpAddress(request->url)) {
        request->response.error = "refused: not an http or https address";
        // Completed by the next Poll and not here, so a caller sees a refusal the same way as a
        // network failure.
        refused_.push_back(request);
        return request;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->maxBytes = limits.maxBytes;
    CURL* easy = curl_easy_init();
    transfer->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    // Turns down a body by the size the server announces; ReceiveBody counts the bytes that
    // arrive, which also covers answers that announce no size.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Orbrail/" ORBRAIL_VERSION);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, ReceiveBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    // Lets Poll get from the easy handle in a curl message back to its Transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
    transfers_.push_back(std::move(transfer));
    return request;
}

// Sets the outcome while the easy handle still exists, so it must run before Remove. The size
// limit is tested first because stopping in ReceiveBody makes curl report a write error, which
// would hide the real reason. A 404 ends with CURLE_OK, as curl is not told to fail on it, so the
// status needs its own test.
void CurlWebClient::Finish(Transfer& transfer, int curlCode) {
    WebResponse& response = transfer.request->response;
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    const auto code = static_cast<CURLcode>(curlCode);
    if (transfer.overCap || code == CURLE_FILESIZE_EXCEEDED) {
        response.body.clear();
        response.error = "the body is over the limit of " + std::to_string(transfer.maxBytes) +
                         " bytes; dropped";
    } else if (code != CURLE_OK) {
        response.error = transfer.errorText[0] != '\0' ? std::string(transfer.errorText)
                                                       : std::string(curl_easy_strerror(code));
    } else if (status >= 400 || status == 0) {
        response.error = "HTTP status " + std::to_string(status);
    }
    transfer.request->done = true;
}

// Destroys the Transfer, so the caller's reference is dead on return.
void CurlWebClient::Remove(Transfer& transfer) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer.easy);
    curl_easy_cleanup(transfer.easy);
    std::erase_if(transfers_, [&](const auto& t) { return t.get() == &transfer; });
}

void CurlWebClient::Poll() {
    for (const auto& request : refused_)
        request->done = true;
    refused_.clear();
    // A request only the client still holds was given up by its routine.
    for (std::size_t i = transfers_.size(); i-- > 0;) {
        // A count of 1 is the Transfer's own pointer. The loop runs from the back because Remove
        // erases from the vector, which leaves the lower indices still to be visited unchanged.
        if (transfers_[i]->request.use_count() == 1) Remove(*transfers_[i]);
    }
    if (transfers_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        if (transfer == nullptr) continue;
        // The result is read from the message before Remove, since the message does not outlive
        // the handle's removal.
        Finish(*transfer, message->data.result);
        Remove(*transfer);
    }
}

void CurlWebClient::Wait(int milliseconds) {
    // Refused requests can complete at once in Poll, so waiting on the network would only delay
    // them.
    if (transfers_.empty() || !refused_.empty()) return;
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, milliseconds, nullptr);
}

std::size_t CurlWebClient::Pending() const {
    return transfers_.size() + refused_.size();
}

}  // namespace orbrail
