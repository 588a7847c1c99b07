/*
 * Loads optional settings from JSON and hands out members by type. Load reads the file under a
 * size cap and passes the text to Parse, which accepts nothing but an object and stores it through
 * FromJson. Failures come back as text beside empty settings, so a caller can always go on with
 * the defaults.
 */
#include "platform/settings.h"

#include <climits>
#include <system_error>

#include "platform/file_read.h"

namespace orbrail {

Settings::Loaded Settings::Load(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code ec;
    // The link itself is examined, not its target, so a dangling link goes on to the read instead
    // of passing for an absent file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return {Settings{}, {}};
    std::string error;
    const auto text = ReadRegularFile(file, ReadCaps::SETTINGS_FILE, error);
    if (!text) return {Settings{}, name + ": " + error};
    return Parse(*text, name);
}

Settings::Loaded Settings::Parse(std::string_view text, std::string origin) {
    nlohmann::json object;
    try {
        object = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Parse errors, and numbers outside the double range.
        return {Settings{}, origin + ": not valid JSON: " + e.what()};
    }
    if (!object.is_object()) return {Settings{}, origin + ": not a JSON object"};
    return {FromJson(std::move(object), std::move(origin)), {}};
}

// A value that is not an object is dropped, which keeps object_ an object for the lookups below.
Settings Settings::FromJson(nlohmann::json object, std::string origin) {
    Settings settings;
    if (object.is_object()) settings.object_ = std::move(object);
    settings.origin_ = std::move(origin);
    return settings;
}

bool Settings::Has(std::string_view name) const {
    return object_.contains(name);
}

// An absent member leaves `error` untouched, so the caller should pass it in empty to tell absent
// from wrong. A value written as 3.0 is a floating number in JSON and is refused.
std::optional<std::int64_t> Settings::GetInteger(std::string_view name, std::string& error) const {
    const auto it = object_.find(name);
    if (it == object_.end()) return std::nullopt;
    if (!it->is_number_integer()) {
        error = origin_ + ": field \"" + std::string(name) + "\": not an integer";
        return std::nullopt;
    }
    // An unsigned number past the signed range would wrap into it (2^64-1 to -1).
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX) {
        error = origin_ + ": field \"" + std::string(name) + "\": out of range";
        return std::nullopt;
    }
    return it->get<std::int64_t>();
}

std::optional<std::string> Settings::GetString(std::string_view name, std::string& error) const {
    const auto it = object_.find(name);
    if (it == object_.end()) return std::nullopt;
    if (!it->is_string()) {
        error = origin_ + ": field \"" + std::string(name) + "\": not a text";
        return std::nullopt;
    }
    return it->get<std::string>();
}

}  // namespace orbrail
