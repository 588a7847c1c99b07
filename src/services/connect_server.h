#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/routine.h"

namespace orbrail {

// Base of the controllers that keep a document of the game's web service: the service's
// root and API version (from ServiceSettings when the controller is made), and the routine
// that fetches a document. A document's address is rootUrl + versionAPI + its name.
class ConnectServer : public Behaviour {
  public:
    using OnGetDataSuccess = std::function<void(const std::string&)>;

    ConnectServer();

    std::string rootUrl;
    std::string versionAPI;

    // GETs the document through HttpUtil and hands its text to `onGetDataSuccess` once it
    // has arrived without error; a failure is logged and calls nothing. With no service root
    // it ends at once without a request.
    Routine GetDataFromServer(std::string url, OnGetDataSuccess onGetDataSuccess);

    // The cached document's text under `key` (stored plain, with the cipher off), nothing
    // when absent.
    static std::optional<std::string> ReadCachedDocument(std::string_view key);
    static void StoreCachedDocument(std::string_view key, const std::string& text);
};

}  // namespace orbrail
