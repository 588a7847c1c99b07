#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orbrail {

// Optional overrides of build settings, read from one JSON object in the data folder
// (`settings.json`). Every member is optional; a member of the wrong type is an error that
// names the file and the member. Values read from here may be secrets: never log them.
class Settings {
  public:
    static constexpr const char* kFileName = "settings.json";

    struct Loaded;
    // An absent file gives empty settings and no error.
    static Loaded Load(const std::filesystem::path& file);
    // Reads settings from the text of a settings file; `origin` names it in errors.
    static Loaded Parse(std::string_view text, std::string origin);
    static Settings FromJson(nlohmann::json object, std::string origin);

    Settings() = default;

    bool Has(std::string_view name) const;
    // The member's value, nothing when absent; `error` is set when it has the wrong type.
    std::optional<std::int64_t> GetInteger(std::string_view name, std::string& error) const;
    std::optional<std::string> GetString(std::string_view name, std::string& error) const;
    const std::string& Origin() const { return origin_; }

  private:
    nlohmann::json object_ = nlohmann::json::object();
    std::string origin_ = "(defaults)";
};

struct Settings::Loaded {
    Settings settings;
    std::string error;  // empty on success
};

}  // namespace orbrail
