/*
 * Runs HTTP GETs in the background and hands their outcomes to the main thread.
 * CurlWebClient::Start gives a request an id and queues a WebJob; the Worker's thread moves it
 * from `incoming` to `waiting` and on to an active libcurl transfer, then puts the response in
 * `finished`, from where Poll moves it into the WebRequest and sets `done`. Worker::mutex guards
 * the queues between the threads, while a separate mutex guards the budgets that transfers share.
 * Size, budget and address limits take effect in the callbacks libcurl makes for body bytes and
 * sockets.
 */
#include "platform/web_client.h"

#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include "platform/game_run.h"
#include "platform/web_address.h"

namespace orbrail {

namespace {

// A run's web client: a part of the run (GameRun), offline at its start.
struct WebClientSlot {
    std::shared_ptr<WebClient> client = std::make_shared<OfflineWebClient>();
};
std::shared_ptr<WebClient>& CurrentWebClient() {
    return GameRun::Current().part<WebClientSlot>().client;
}

constexpr std::string_view OFFLINE_ERROR = OfflineWebClient::NO_SERVICE_ERROR;

// One lock for every budget: a chain is taken from as a whole.
std::mutex& BudgetMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

WebClient& WebClient::Current() {
    return *CurrentWebClient();
}

void WebClient::SetCurrent(std::shared_ptr<WebClient> client) {
    CurrentWebClient() = client ? std::move(client) : std::make_shared<OfflineWebClient>();
}

WebBudget::WebBudget(std::string name, std::uint64_t bytes, std::shared_ptr<WebBudget> parent)
    : name_(std::move(name)), total_(bytes), left_(bytes), parent_(std::move(parent)) {}

// The first pass checks the whole chain and the second subtracts, so a chain that falls short is
// not charged in part. With 500 left here and 300 in the parent, Take(400) sets the parent to 0,
// leaves the 500 alone and returns the parent; Take(300) would succeed and leave 200 and 0.
const WebBudget* WebBudget::Take(std::uint64_t bytes) {
    std::lock_guard lock(BudgetMutex());
    for (WebBudget* budget = this; budget != nullptr; budget = budget->parent_.get()) {
        if (budget->left_ < bytes) {
            // What is left is less than one picture: the budget closes, so the requests after
            // it are skipped rather than each started and cut short.
            budget->left_ = 0;
            return budget;
        }
    }
    for (WebBudget* budget = this; budget != nullptr; budget = budget->parent_.get())
        budget->left_ -= bytes;
    return nullptr;
}

const WebBudget* WebBudget::Spent() const {
    std::lock_guard lock(BudgetMutex());
    for (const WebBudget* budget = this; budget != nullptr; budget = budget->parent_.get()) {
        // Zero is reached by using a budget up exactly or by Take closing it; both count as spent.
        if (budget->left_ == 0) return budget;
    }
    return nullptr;
}

std::uint64_t WebBudget::Left() const {
    std::lock_guard lock(BudgetMutex());
    return left_;
}

std::shared_ptr<WebRequest> OfflineWebClient::Start(std::string url, const WebLimits&,
                                                    const WebValidators&) {
    auto request = std::make_shared<WebRequest>();
    request->url = std::move(url);
    pending_.push_back(request);
    // `done` stays false until Poll, so a caller sees the same sequence as with a client that uses
    // the network.
    return request;
}

void OfflineWebClient::Poll() {
    for (const auto& request : pending_) {
        request->response.error = OFFLINE_ERROR;
        request->done = true;
    }
    pending_.clear();
}

// The worker's own types and callbacks. A named namespace, not an anonymous one: the
// worker, a member class with linkage, holds these types.
namespace curl_worker {

// A request as the main thread hands it to the worker.
struct WebJob {
    std::uint64_t id = 0;
    std::string url;
    WebLimits limits;
    WebValidators validators;
};

// One easy handle and what its callbacks gather; touched by the worker thread only.
struct CurlTransfer {
    WebJob job;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::optional<AddressKind> localAddresses;
    // Set by ReceiveWebBody and read by Finish: libcurl reports a body callback that stops a
    // transfer as a general write error, which does not tell the size limit from the budget.
    bool overCap = false;
    std::string budgetError;     // why the budget stopped the body, if it did
    std::string refusedAddress;  // the address a connection was refused to, if any
    AddressKind refusedKind = AddressKind::Reserved;
    WebResponse response;
    // libcurl writes here while the transfer runs, so the buffer must live as long as the easy
    // handle. It starts empty, which lets Finish tell whether a message was written.
    char errorText[CURL_ERROR_SIZE] = {};
};

std::string BudgetError(const WebBudget& budget) {
    return "skipped: the budget \"" + budget.Name() + "\" of " + std::to_string(budget.Total()) +
           " bytes is spent";
}

std::size_t ReceiveWebBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<CurlTransfer*>(user);
    const std::size_t bytes = size * count;
    std::string& body = transfer->response.body;
    // The size is checked before the budget, so the piece that breaks the limit is not charged.
    // With the default 262144 bytes, 260000 received and a piece of 4000 make 264000, and the
    // transfer stops.
    if (body.size() + bytes > transfer->job.limits.maxBytes) {
        transfer->overCap = true;
        return 0;  // any other count than `bytes` aborts the transfer
    }
    if (const auto& budget = transfer->job.limits.budget) {
        // Bytes taken here are not given back if the request fails later.
        if (const WebBudget* shortOne = budget->Take(bytes)) {
            transfer->budgetError = BudgetError(*shortOne);
            return 0;
        }
    }
    body.append(data, bytes);
    return bytes;
}

// Opens the socket of a connection only when the address it resolved to may be reached.
curl_socket_t OpenCheckedSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* transfer = static_cast<CurlTransfer*>(user);
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = nullptr;
    // The check uses the numeric address libcurl is about to connect to, not the host name, so a
    // name that resolves to a local address is judged by that address.
    if (address->family == AF_INET)
        raw = &reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_addr;
    else if (address->family == AF_INET6)
        raw = &reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_addr;
    if (raw == nullptr || inet_ntop(address->family, raw, text, sizeof text) == nullptr) {
        transfer->refusedAddress = "an address of family " + std::to_string(address->family);
        return CURL_SOCKET_BAD;
    }
    if (!IsAddressAllowed(text, transfer->localAddresses)) {
        transfer->refusedAddress = text;
        transfer->refusedKind = ClassifyIpAddress(text).value_or(AddressKind::Reserved);
        return CURL_SOCKET_BAD;
    }
    // SOCK_CLOEXEC keeps the socket from being inherited by a program this process executes.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// A validator header's value when it can be sent back as it is: 1-256 printable bytes.
std::string KeptHeader(CURL* easy, const char* name) {
    curl_header* header = nullptr;
    // Request -1 means the last one of the transfer, so after redirects the header comes from the
    // final response.
    if (curl_easy_header(easy, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header)
        return {};
    const std::string value = header->value != nullptr ? header->value : "";
    if (value.empty() || value.size() > 256) return {};
    // Begin puts the value into a request header line, where a line break would start another
    // header.
    const bool printable =
        std::all_of(value.begin(), value.end(), [](char c) { return c >= ' ' && c <= '~'; });
    return printable ? value : std::string();
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace curl_worker

using namespace curl_worker;

// Owns the thread and the libcurl multi handle. The main thread reaches in through Add, Cancel,
// TakeFinished and WaitForFinished, which hold `mutex` for the shared queues; `waiting` and
// `active` belong to the worker thread and are used without a lock. The multi handle is driven by
// the worker thread too, and the main thread just calls curl_multi_wakeup on it, which libcurl
// allows from another thread.
struct CurlWebClient::Worker {
    explicit Worker(Options chosen) : options(chosen) {
        multi = curl_multi_init();
        // Started in the constructor body, when the members are built and `multi` is set, because
        // Run uses them at once.
        thread = std::thread([this] { Run(); });
    }
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        // Ends a curl_multi_poll in progress; otherwise the join could wait for the poll's
        // time-out.
        curl_multi_wakeup(multi);
        thread.join();
        // After the join no other thread uses `active`. The easy handles have to leave the multi
        // handle before it is cleaned up.
        for (auto& transfer : active)
            Release(*transfer);
        curl_multi_cleanup(multi);
    }

    // Main thread: hands a job over, or asks for one to be dropped.
    void Add(WebJob job) {
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(job));
        }
        curl_multi_wakeup(multi);
    }
    void Cancel(std::vector<std::uint64_t> ids) {
        {
            std::lock_guard lock(mutex);
            cancelled.insert(cancelled.end(), ids.begin(), ids.end());
        }
        curl_multi_wakeup(multi);
    }
    std::vector<std::pair<std::uint64_t, WebResponse>> TakeFinished() {
        std::lock_guard lock(mutex);
        return std::exchange(finished, {});
    }
    void WaitForFinished(int milliseconds) {
        std::unique_lock lock(mutex);
        // The predicate returns at once if a response is already there, and sends the thread back
        // to waiting after a spurious wake-up.
        done.wait_for(lock, std::chrono::milliseconds(milliseconds),
                      [this] { return !finished.empty(); });
    }

    // Worker thread.
    void Run() {
        for (;;) {
            std::vector<std::uint64_t> drop;
            {
                std::lock_guard lock(mutex);
                if (stopping) return;
                // The queues are emptied under the lock and worked on outside it, so the main
                // thread is not held up by libcurl calls. New jobs enter `waiting` before the
                // cancelled ids are handled, so a job added and cancelled in the same round is
                // dropped without connecting.
                for (auto& job : incoming)
                    waiting.push_back(std::move(job));
                incoming.clear();
                drop.swap(cancelled);
            }
            for (const std::uint64_t id : drop)
                Drop(id);
            StartWaiting();
            if (!active.empty()) {
                int running = 0;
                curl_multi_perform(multi, &running);
                int left = 0;
                while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                    if (message->msg != CURLMSG_DONE) continue;
                    CurlTransfer* transfer = nullptr;
                    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
                    if (transfer == nullptr) continue;
                    // Finish must come first, as it reads status and headers from the easy handle
                    // that Remove cleans up. Neither `message` nor `transfer` may be used after
                    // Remove.
                    Finish(*transfer, message->data.result);
                    Remove(*transfer);
                }
                // Fills the places that finished transfers have just freed, instead of leaving
                // them empty until the next round.
                StartWaiting();
            }
            // Sleeps until there is socket activity, a libcurl timer, a wake-up or one second has
            // passed. A wake-up sent before the call still ends it, so a job added after the lock
            // above was released does not wait out the second.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    void StartWaiting() {
        // A maxTransfers of 0 counts as 1, since otherwise no job would ever start.
        while (active.size() < std::max<std::size_t>(options.maxTransfers, 1) && !waiting.empty()) {
            WebJob job = std::move(waiting.front());
            waiting.pop_front();
            if (job.limits.budget) {
                if (const WebBudget* spent = job.limits.budget->Spent()) {
                    WebResponse response;
                    // The skipped job gets its response without taking up a transfer place, so the
                    // loop goes on to the next one.
                    response.error = BudgetError(*spent);
                    Deliver(job.id, std::move(response));
                    continue;
                }
            }
            Begin(std::move(job));
        }
    }

    void Begin(WebJob job) {
        // Allocated on its own because libcurl keeps pointers to it; it must not move when
        // `active` grows.
        auto transfer = std::make_unique<CurlTransfer>();
        transfer->job = std::move(job);
        transfer->localAddresses = options.localAddresses;
        const WebLimits& limits = transfer->job.limits;
        CURL* easy = curl_easy_init();
        transfer->easy = easy;
        const bool https =
            ParseWebAddress(transfer->job.url).value_or(WebAddress{}).scheme == "https";
        curl_easy_setopt(easy, CURLOPT_URL, transfer->job.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // An https request stays https; an http one may move up to https.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
        // Lets libcurl fail early when the server announces too large a body. ReceiveWebBody
        // counts the bytes as well, which covers a body of unannounced length.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Orbrail/" ORBRAIL_VERSION);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, ReceiveWebBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, OpenCheckedSocket);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, transfer.get());
        if (!options.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
        // Run gets the transfer back from a finished easy handle through this pointer.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        const WebValidators& validators = transfer->job.validators;
        if (!validators.etag.empty())
            transfer->headers =
                curl_slist_append(transfer->headers, ("If-None-Match: " + validators.etag).c_str());
        if (!validators.lastModified.empty())
            transfer->headers = curl_slist_append(
                transfer->headers, ("If-Modified-Since: " + validators.lastModified).c_str());
        // libcurl does not copy the list, so it stays in the transfer until Release frees it.
        if (transfer->headers != nullptr)
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
        curl_multi_add_handle(multi, easy);
        active.push_back(std::move(transfer));
        // `active` is the worker's own, but `peak` is read by PeakTransfers on the main thread.
        std::lock_guard lock(mutex);
        peak = std::max(peak, active.size());
    }

    void Finish(CurlTransfer& transfer, CURLcode code) {
        WebResponse& response = transfer.response;
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = status;
        const bool conditional = !transfer.job.validators.empty();
        // The reasons noted by the callbacks are tested before `code`, because libcurl reports
        // those stops with general errors that would hide the cause.
        if (!transfer.refusedAddress.empty()) {
            response.body.clear();
            response.error = "refused: " + transfer.refusedAddress + " is a " +
                             AddressKindName(transfer.refusedKind) +
                             " address, which this client does not reach";
        } else if (transfer.overCap || code == CURLE_FILESIZE_EXCEEDED) {
            response.body.clear();
            response.error = "the body is over the limit of " +
                             std::to_string(transfer.job.limits.maxBytes) + " bytes; dropped";
        } else if (!transfer.budgetError.empty()) {
            response.body.clear();
            response.error = transfer.budgetError;
        } else if (code != CURLE_OK) {
            // The body received so far is kept in this case, unlike in the ones above.
            response.error = transfer.errorText[0] != '\0' ? std::string(transfer.errorText)
                                                           : std::string(curl_easy_strerror(code));
        } else if (status == 304 && conditional) {
            response.body.clear();
            response.notModified = true;
            response.validators = {KeptHeader(transfer.easy, "ETag"),
                                   KeptHeader(transfer.easy, "Last-Modified")};
            // A 304 need not repeat the validators; the ones sent still describe the current copy.
            if (response.validators.empty()) response.validators = transfer.job.validators;
        } else if (status == 304) {
            response.error = "HTTP status 304 to a request that asked for no comparison";
        } else if (status >= 400 || status == 0) {
            // The body of an error answer such as a 404 stays in the response, but its validators
            // are left empty.
            response.error = "HTTP status " + std::to_string(status);
        } else {
            response.validators = {KeptHeader(transfer.easy, "ETag"),
                                   KeptHeader(transfer.easy, "Last-Modified")};
        }
        Deliver(transfer.job.id, std::move(response));
    }

    void Deliver(std::uint64_t id, WebResponse response) {
        {
            std::lock_guard lock(mutex);
            finished.emplace_back(id, std::move(response));
        }
        done.notify_all();
    }

    // The order matters: the handle leaves the multi handle before its cleanup, and the header
    // list is freed last because the handle refers to it until then.
    void Release(CurlTransfer& transfer) {
        curl_multi_remove_handle(multi, transfer.easy);
        curl_easy_cleanup(transfer.easy);
        curl_slist_free_all(transfer.headers);
        transfer.easy = nullptr;
        transfer.headers = nullptr;
    }
    void Remove(CurlTransfer& transfer) {
        Release(transfer);
        std::erase_if(active, [&](const auto& t) { return t.get() == &transfer; });
    }
    void Drop(std::uint64_t id) {
        // An id found in neither place belongs to a job that has already finished, and nothing
        // happens; Poll discards its response.
        std::erase_if(waiting, [id](const WebJob& job) { return job.id == id; });
        for (auto& transfer : active) {
            if (transfer->job.id == id) {
                // Remove erases from `active`, which invalidates this loop's iterators, so the
                // function has to return right after it.
                Remove(*transfer);
                return;
            }
        }
    }

    const Options options;
    CURLM* multi = nullptr;
    std::thread thread;

    // Shared with the main thread, under `mutex`.
    std::mutex mutex;
    std::condition_variable done;
    bool stopping = false;
    std::vector<WebJob> incoming;
    std::vector<std::uint64_t> cancelled;
    std::vector<std::pair<std::uint64_t, WebResponse>> finished;
    std::size_t peak = 0;

    // The worker thread's own.
    std::deque<WebJob> waiting;
    std::vector<std::unique_ptr<CurlTransfer>> active;
};

CurlWebClient::CurlWebClient(Options options) {
    // libcurl's global set-up has to come before the Worker creates its multi handle and thread.
    InitCurlOnce();
    worker_ = std::make_unique<Worker>(options);
}

// Defined here because destroying the unique_ptr needs the complete Worker type. It stops and
// joins the thread; requests still open get no response.
CurlWebClient::~CurlWebClient() = default;

std::shared_ptr<WebRequest> CurlWebClient::Start(std::string url, const WebLimits& limits,
                                                 const WebValidators& validators) {
    auto request = std::make_shared<WebRequest>();
    request->url = std::move(url);
    if (!IsHttpAddress(request->url)) {
        // The error is set now but `done` waits for Poll, so a refused request completes the same
        // way as one that was sent.
        request->response.error = "refused: not an http or https address";
        refused_.push_back(request);
        return request;
    }
    const std::uint64_t id = nextId_++;
    pending_.emplace_back(id, request);
    // The job carries a copy of the address, not the shared WebRequest. The worker thread
    // therefore does not touch the request, and it adds nothing to the use count that Poll relies
    // on.
    worker_->Add(WebJob{id, request->url, limits, validators});
    return request;
}

void CurlWebClient::Poll() {
    for (const auto& request : refused_)
        request->done = true;
    refused_.clear();
    // A request only the client still holds was given up by its routine.
    std::vector<std::uint64_t> givenUp;
    std::erase_if(pending_, [&](const auto& entry) {
        // A count of 1 is the share in `pending_` itself. A caller that wants the result has to
        // keep its shared_ptr until `done` is true.
        if (entry.second.use_count() != 1) return false;
        givenUp.push_back(entry.first);
        return true;
    });
    if (!givenUp.empty()) worker_->Cancel(std::move(givenUp));
    for (auto& [id, response] : worker_->TakeFinished()) {
        const auto it = std::find_if(pending_.begin(), pending_.end(),
                                     [id = id](const auto& entry) { return entry.first == id; });
        // Its entry was erased above, possibly in an earlier Poll, while the response was already
        // on its way.
        if (it == pending_.end()) continue;  // cancelled meanwhile
        it->second->response = std::move(response);
        it->second->done = true;
        pending_.erase(it);
    }
}

void CurlWebClient::Wait(int milliseconds) {
    // Returns at once when nothing is outstanding, or when a refused request is ready to be
    // completed by the next Poll. Waiting completes nothing by itself; Poll has to follow.
    if (pending_.empty() || !refused_.empty()) return;
    worker_->WaitForFinished(milliseconds);
}

std::size_t CurlWebClient::Pending() const {
    return pending_.size() + refused_.size();
}

std::size_t CurlWebClient::PeakTransfers() const {
    std::lock_guard lock(worker_->mutex);
    return worker_->peak;
}

}  // namespace orbrail
