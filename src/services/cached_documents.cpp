/*
 * Lists the web-service documents cached in the current saved game in a form fit for reading.
 * Store keys are picked by prefix, each text is read through ConnectServer, and the parser of its
 * kind decides whether an error is reported. Promotion lists also yield their picture addresses
 * with the cache state of each.
 */
#include "services/cached_documents.h"

#include <nlohmann/json.hpp>

#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"
#include "services/c_utils_web.h"
#include "services/config_controller.h"
#include "services/connect_server.h"
#include "services/promote_controller.h"

namespace orbrail {

std::vector<CachedDocument> ListCachedDocuments() {
    std::vector<CachedDocument> documents;
    for (const std::string& key : CPlayerPrefs::Current().Store().Keys()) {
        const bool config = key.starts_with("game_config_");
        const bool promotes = key.starts_with("promotes_");
        if (!config && !promotes) continue;
        CachedDocument document;
        document.key = key;
        document.text = ConnectServer::ReadCachedDocument(key).value_or(std::string());
        if (config) {
            // The parsed record is dropped, since only the error text is needed here.
            GameConfig::Parse(document.text, document.error);
        } else {
            std::optional<std::vector<Promote>> list;
            if (Promotes::Parse(document.text, list, document.error) && list) {
                for (const Promote& promote : *list)
                    document.pictures.emplace_back(promote.featureUrl,
                                                   CUtils::IsCacheExists(promote.featureUrl));
            }
        }
        // This parse throws on bad JSON, so it runs only when no error was reported. The replace
        // handler substitutes invalid UTF-8, where dump's default would throw.
        if (document.error.empty())
            document.text = nlohmann::json::parse(document.text)
                                .dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
        documents.push_back(std::move(document));
    }
    return documents;
}

}  // namespace orbrail
