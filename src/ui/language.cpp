/*
 * Looks up texts in a JSON table that is loaded on first use and kept in one static object. Get
 * takes the lock, lets LoadedLanguage read the table if needed and falls back to the key itself.
 */
#include "ui/language.h"

#include <map>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/resources.h"
#include "platform/log.h"

namespace orbrail {

namespace {

// The table read from one asset folder; read again when the folder changes.
struct LanguageTable {
    std::string root;
    std::map<std::string, std::string, std::less<>> texts;
    std::set<std::string, std::less<>> missing;  // keys already logged as missing
};

LanguageTable& LoadedLanguage() {
    static LanguageTable table;
    const std::string root = Resources::Root().string();
    // An empty table counts as not loaded, so after a failed read the next Get tries again.
    if (table.root == root && !table.texts.empty()) return table;
    table = LanguageTable{root, {}, {}};
    const auto text = Resources::TryLoadText(Language::TABLE);
    if (!text) {
        Debug::Warning(std::string("string table ") + Language::TABLE + ": cannot be read");
        return table;
    }
    // With exceptions switched off, bad JSON gives a discarded value, which fails the object test
    // below.
    const auto j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) {
        Debug::Warning(std::string("string table ") + Language::TABLE + ": not a JSON object");
        return table;
    }
    for (const auto& [key, value] : j.items()) {
        if (value.is_string())
            table.texts.emplace(key, value.get<std::string>());
        else
            Debug::Warning(std::string("string table ") + Language::TABLE + ": " + key +
                           ": not a text");
    }
    return table;
}

}  // namespace

std::string Language::Get(std::string_view key) {
    // Plays on several threads of one process may ask at once.
    static std::mutex guard;
    // Held through both load and lookup, since either can change the shared table. The text is
    // returned as a copy, so it outlives a later reload.
    const std::lock_guard lock(guard);
    LanguageTable& table = LoadedLanguage();
    if (const auto found = table.texts.find(key); found != table.texts.end()) return found->second;
    // `second` is true only when the key was not yet in the set, which limits the warning to the
    // first request.
    if (table.missing.emplace(key).second)
        Debug::Warning(std::string("string table ") + TABLE + ": no text for " + std::string(key));
    return std::string(key);
}

}  // namespace orbrail
