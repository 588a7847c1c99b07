/*
 * Fetches web-service documents and keeps their texts in the saved game's preferences. A derived
 * controller starts GetDataFromServer with a callback, which usually checks the text and stores
 * it.
 */
#include "services/connect_server.h"

#include "platform/log.h"
#include "progress/c_player_prefs.h"
#include "services/c_utils_web.h"
#include "services/http_util.h"
#include "services/service_settings.h"

namespace orbrail {

ConnectServer::ConnectServer()
    : rootUrl(ServiceSettings::Current().serviceRootUrl),
      versionAPI(ServiceSettings::Current().serviceApiVersion) {}

// The address is taken by value so that it lives in the coroutine and can still be logged after
// the wait.
Routine ConnectServer::GetDataFromServer(std::string url, OnGetDataSuccess onGetDataSuccess) {
    if (rootUrl.empty()) co_return;
    const auto request = HttpUtil::Get(url, ServiceSettings::Current().documentLimits);
    co_await Completion(request);
    if (!request->response.error.empty()) {
        Debug::Log(HttpUtil::ErrorLine(CUtils::Printable(url), request->response.error));
        co_return;
    }
    if (onGetDataSuccess) onGetDataSuccess(request->response.body);
}

std::optional<std::string> ConnectServer::ReadCachedDocument(std::string_view key) {
    // Tested first so that an absent key differs from a stored empty text.
    if (!CPlayerPrefs::Current().HasKey(key)) return std::nullopt;
    PlainPrefsScope plain;
    return CPlayerPrefs::Current().GetString(key);
}

void ConnectServer::StoreCachedDocument(std::string_view key, const std::string& text) {
    // Reading and storing must both run inside this scope, or the text would be written in one
    // form and read in the other.
    PlainPrefsScope plain;
    CPlayerPrefs::Current().SetString(key, text);
}

}  // namespace orbrail
