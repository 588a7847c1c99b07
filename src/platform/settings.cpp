#include "platform/settings.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace orbrail {

Settings::Loaded Settings::Load(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return {Settings{}, {}};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {Settings{}, name + ": cannot be read"};
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json object = nlohmann::json::parse(text.str(), nullptr, false);
    if (object.is_discarded()) return {Settings{}, name + ": not valid JSON"};
    if (!object.is_object()) return {Settings{}, name + ": not a JSON object"};
    return {FromJson(std::move(object), name), {}};
}

Settings Settings::FromJson(nlohmann::json object, std::string origin) {
    Settings settings;
    if (object.is_object()) settings.object_ = std::move(object);
    settings.origin_ = std::move(origin);
    return settings;
}

bool Settings::Has(std::string_view name) const {
    return object_.contains(name);
}

std::optional<std::int64_t> Settings::GetInteger(std::string_view name, std::string& error) const {
    const auto it = object_.find(name);
    if (it == object_.end()) return std::nullopt;
    if (!it->is_number_integer()) {
        error = origin_ + ": field \"" + std::string(name) + "\": not an integer";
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
