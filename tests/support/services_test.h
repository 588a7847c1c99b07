#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "backend/sdl/png_file.h"
#include "backend/sdl/sdl_services.h"
#include "engine/background.h"
#include "engine/engine.h"
#include "platform/prefs_store.h"
#include "platform/url_opener.h"
#include "platform/wall_clock.h"
#include "platform/web_client.h"
#include "progress/c_player_prefs.h"
#include "services/online_services.h"
#include "services/service_settings.h"

namespace orbrail {

// A PNG file's bytes of a plain picture of width x height.
inline std::string PngBytes(int width, int height) {
    art::Image image(width, height);
    for (std::size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = static_cast<std::uint8_t>(i * 7);
    const auto file = std::filesystem::temp_directory_path() /
                      ("orbrail-png-" + std::to_string(::getpid()) + ".png");
    sdl::SavePng(image, file.string());
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(file);
    return bytes;
}

// A self-signed certificate for 127.0.0.1 and its key, made afresh, for a TLS test server;
// `pemFile` receives the certificate so that a client can be told to trust it.
struct TestCertificate {
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;

    explicit TestCertificate(const std::filesystem::path& pemFile) {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* names =
            X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
        X509_add_ext(cert, names, -1);
        X509_EXTENSION_free(names);
        X509_sign(cert, key, EVP_sha256());
        FILE* out = std::fopen(pemFile.c_str(), "w");
        PEM_write_X509(out, cert);
        std::fclose(out);
    }
    ~TestCertificate() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;
};

// A web server on 127.0.0.1 on a free port, in a thread of its own, serving fixed bodies by
// path and counting the requests it received (and the most it was answering at once).
// Plain HTTP, or HTTPS with a certificate. Stopped and joined by its destructor.
class LocalWebServer {
  public:
    LocalWebServer() : LocalWebServer(std::make_unique<httplib::Server>(), "http") {}
    explicit LocalWebServer(const TestCertificate& certificate)
        : LocalWebServer(std::make_unique<httplib::SSLServer>(certificate.cert, certificate.key),
                         "https") {}
    ~LocalWebServer() { Stop(); }
    LocalWebServer(const LocalWebServer&) = delete;
    LocalWebServer& operator=(const LocalWebServer&) = delete;

    void Stop() {
        if (!thread_.joinable()) return;
        server_->stop();
        thread_.join();
    }

    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
    void Serve(const std::string& path, Handler handler) {
        std::lock_guard lock(mutex_);
        handlers_[path] = std::move(handler);
    }
    void Serve(const std::string& path, std::function<void(httplib::Response&)> handler) {
        Serve(path, [handler = std::move(handler)](const httplib::Request&, httplib::Response& r) {
            handler(r);
        });
    }
    void Serve(const std::string& path, std::string body, std::string type = "text/plain") {
        Serve(path, [body = std::move(body), type = std::move(type)](httplib::Response& r) {
            r.set_content(body, type);
        });
    }

    std::string Url(const std::string& path) const {
        return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }

    std::atomic<int> requests{0};
    std::atomic<int> answering{0};      // requests being answered now
    std::atomic<int> mostAnswering{0};  // the most answered at once

  private:
    LocalWebServer(std::unique_ptr<httplib::Server> server, std::string scheme)
        : server_(std::move(server)), scheme_(std::move(scheme)) {
        server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            ++requests;
            const int now = ++answering;
            for (int most = mostAnswering;
                 now > most && !mostAnswering.compare_exchange_weak(most, now);) {
            }
            Handler handler;
            {
                std::lock_guard lock(mutex_);
                const auto it = handlers_.find(request.path);
                if (it != handlers_.end()) handler = it->second;
            }
            if (handler) {
                handler(request, response);
            } else {
                response.status = 404;
                response.set_content("not here", "text/plain");
            }
            --answering;
        });
        // One request per connection, so stopping never waits for an idle kept-alive one.
        server_->set_keep_alive_max_count(1);
        port_ = server_->bind_to_any_port("127.0.0.1");
        // The socket listens from the bind on, so requests queue until the thread accepts;
        // but a stop before the thread runs would be missed, so wait until it does.
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running())
            std::this_thread::yield();
    }

    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, Handler> handlers_;
};

// A fresh engine, an in-memory saved game with the cipher on, a data folder of its own, a
// recording URL opener and, when the test asks, libcurl against a local server.
class ServicesTest : public ::testing::Test {
  protected:
    CPlayerPrefs prefs;  // the test's saved game, kept across engines

    void SetUp() override {
        store = std::make_shared<MemoryPrefsStore>();
        CPlayerPrefs::Current().SetStore(store);
        CPlayerPrefs::Current().useRijndael(true);
        WallClock::Set(1'800'000'000.0);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::temp_directory_path() /
                  ("orbrail-services-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        ServiceSettings::Current() = ServiceSettings{};
        ServiceSettings::Current().dataDir = dataDir;
        opener = std::make_shared<RecordingUrlOpener>();
        UrlOpener::SetCurrent(opener);
    }
    void TearDown() override {
        TearDownOnlineServices();
        CPlayerPrefs::Current().SetStore(nullptr);
        WallClock::UseSystem();
        std::filesystem::remove_all(dataDir);
    }

    // The service at the local server, reached through libcurl.
    void UseServer(const LocalWebServer& server) {
        ServiceSettings::Current().serviceRootUrl = server.Url("");
        InstallWebClient(ServiceSettings::Current());
    }

    // Runs frames until `done` holds, waiting on the network between frames (no sleeping:
    // the wait returns as soon as a request moves). False after `limitMs` of wall time.
    bool RunUntil(const std::function<bool()>& done, int limitMs = 5000) {
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(limitMs))
                return false;
            WebClient::Current().Wait(20);
            engine->Run(1);
        }
        return true;
    }
    // Runs frames until no request and no background work (a picture's decode and cache
    // write) is pending, twice over: the frames that deliver the last completions may start
    // more.
    bool Settle(int limitMs = 5000) {
        const auto idle = [] {
            return WebClient::Current().Pending() == 0 && PendingBackgroundTasks() == 0;
        };
        engine->Run(2);
        bool settled = RunUntil(idle, limitMs);
        engine->Run(2);
        settled = RunUntil(idle, limitMs) && settled;
        engine->Run(2);
        return settled;
    }

    // Every file under the data folder, as paths relative to it.
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir)) {
            if (entry.is_regular_file())
                files.push_back(std::filesystem::relative(entry.path(), dataDir).string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // The next run of the game: a new engine on the same saved game and data folder.
    void Restart() {
        engine.reset();
        engine = std::make_unique<Engine>();
    }

    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::shared_ptr<MemoryPrefsStore> store;
    std::shared_ptr<RecordingUrlOpener> opener;
    std::filesystem::path dataDir;
};

}  // namespace orbrail
