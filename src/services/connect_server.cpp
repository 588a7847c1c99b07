/*
 * Fetches a document of the web service and keeps its text and HTTP validators in the player
 * prefs. The validators sit under a second key with a digest of the text they came with, and
 * ReadValidators offers them for a conditional request while that digest still fits.
 * GetDataFromServer hands a fresh body to its callback, which decides whether to store it, and
 * then keeps or drops the validators by what the cache holds.
 */
#include "services/connect_server.h"

#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>


#include "platform/log.h"
#include "progress/c_player_prefs.h"
#include "progress/pref_catalogue.h"
#include "services/c_utils_web.h"
#include "services/http_util.h"
#include "services/service_settings.h"

namespace orbrail {

ConnectServer::ConnectServer()
    : rootUrl(ServiceSettings::Current().serviceRootUrl),
      versionAPI(ServiceSettings::Current().serviceApiVersion) {}

namespace {

// FNV-1a of the text, in hexadecimal: ties kept validators to the copy they came with.
std::string TextDigest(std::string_view text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : text) {
        // The cast keeps a byte of 0x80 or above from being sign-extended into the upper bits
        // where char is signed.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // Sixteen hexadecimal digits for 64 bits, and the terminating zero.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

}  // namespace

// The parameters are taken by value because the routine outlives the call: references to the
// caller's temporaries would dangle after co_await.
Routine ConnectServer::GetDataFromServer(std::string url, OnGetDataSuccess onGetDataSuccess,
                                         std::string cacheKey, std::function<void()> onCurrent) {
    if (rootUrl.empty()) co_return;
    const WebValidators validators = cacheKey.empty() ? WebValidators{} : ReadValidators(cacheKey);
    const auto request = HttpUtil::Get(url, ServiceSettings::Current().documentLimits, validators);
    co_await Completion(request);
    const WebResponse& response = request->response;
    if (!response.error.empty()) {
        HttpUtil::LogFailure(CUtils::Printable(url), response.error);
        co_return;
    }
    if (response.notModified) {
        Debug::Info(CUtils::Printable(url) + ": not changed; the cached copy " + cacheKey +
                    " is current");
        if (response.validators.etag != validators.etag ||
            response.validators.lastModified != validators.lastModified)
            StoreValidators(cacheKey, response.validators);
        if (onCurrent) onCurrent();
        co_return;
    }
    if (onGetDataSuccess) onGetDataSuccess(response.body);
    if (cacheKey.empty()) co_return;
    // The callback reports nothing, so the cached text itself tells whether it took the body.
    // After a refusal the old text is still there, the two differ, and the validators are dropped;
    // kept, they would let a 304 vouch for a text they do not belong to.
    const bool stored = ReadCachedDocument(cacheKey) == response.body;
    StoreValidators(cacheKey, stored ? response.validators : WebValidators{});
}

WebValidators ConnectServer::ReadValidators(std::string_view key) {
    const std::string validatorsKey = PrefCatalogue::DocumentValidators(key);
    if (!CPlayerPrefs::Current().HasKey(validatorsKey)) return {};
    const auto document = ReadCachedDocument(key);
    if (!document) return {};
    std::string text;
    {
        PlainPrefsScope plain;
        text = CPlayerPrefs::Current().GetString(validatorsKey);
    }
    // With exceptions off, a damaged text gives a discarded value, which is not an object and so
    // counts as no validators.
    const auto kept = nlohmann::json::parse(text, nullptr, false);
    if (!kept.is_object()) return {};
    const auto member = [&](const char* name) {
        const auto it = kept.find(name);
        return it != kept.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (member("digest") != TextDigest(*document)) return {};
    return {member("etag"), member("lastModified")};
}

void ConnectServer::StoreValidators(std::string_view key, const WebValidators& validators) {
    const std::string validatorsKey = PrefCatalogue::DocumentValidators(key);
    if (validators.empty()) {
        if (CPlayerPrefs::Current().HasKey(validatorsKey))
            CPlayerPrefs::Current().DeleteKey(validatorsKey);
        return;
    }
    // The digest is taken from the store, so the document has to be stored before this is called.
    const nlohmann::json kept = {
        {"etag", validators.etag},
        {"lastModified", validators.lastModified},
        {"digest", TextDigest(ReadCachedDocument(key).value_or(std::string()))},
    };
    PlainPrefsScope plain;
    CPlayerPrefs::Current().SetString(validatorsKey, kept.dump());
}

std::optional<std::string> ConnectServer::ReadCachedDocument(std::string_view key) {
    if (!CPlayerPrefs::Current().HasKey(key)) return std::nullopt;
    PlainPrefsScope plain;
    return CPlayerPrefs::Current().GetString(key);
}

void ConnectServer::StoreCachedDocument(std::string_view key, const std::string& text) {
    PlainPrefsScope plain;
    CPlayerPrefs::Current().SetString(key, text);
}

}  // namespace orbrail
