#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/routine.h"
#include "platform/web_client.h"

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
    //
    // With `cacheKey`, the document cached under that key is the kept copy: the request asks
    // whether it changed (with the validators kept beside it, when they were kept for that
    // very text), and an answer that it did not calls `onCurrent` instead, with a log line.
    // The validators of a fresh copy are kept when `onGetDataSuccess` stored that copy under
    // the key, and dropped otherwise.
    Routine GetDataFromServer(std::string url, OnGetDataSuccess onGetDataSuccess,
                              std::string cacheKey = {}, std::function<void()> onCurrent = {});

    // The cached document's text under `key` (stored plain, with the cipher off), nothing
    // when absent.
    static std::optional<std::string> ReadCachedDocument(std::string_view key);
    static void StoreCachedDocument(std::string_view key, const std::string& text);

    // The validators kept for the document cached under `key`; none when there are none, or
    // when they were kept for another text than the one cached now.
    static WebValidators ReadValidators(std::string_view key);
    // Keeps `validators` for the text now cached under `key` (empty ones: forgets them).
    static void StoreValidators(std::string_view key, const WebValidators& validators);
};

}  // namespace orbrail
