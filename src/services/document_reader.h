#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orbrail {

// How deep arrays and objects may nest in a document (the service's nest three levels).
inline constexpr int MAX_DOCUMENT_DEPTH = 64;

// The JSON object of a downloaded or cached document; nothing with `error` set when the text
// is not valid JSON, not an object, or nested deeper than MAX_DOCUMENT_DEPTH.
std::optional<nlohmann::json> ParseDocumentObject(std::string_view text, std::string& error);

// Reads members of a document object into a record by name: a missing or null member leaves
// the target as it is; a member of the wrong type sets `error` (the first one found) naming
// it, with `prefix` before the name for nested objects.
class DocumentReader {
  public:
    DocumentReader(const nlohmann::json& object, std::string& error, std::string prefix = {})
        : object_(object), error_(error), prefix_(std::move(prefix)) {}

    void Read(std::string_view name, int& target);
    void Read(std::string_view name, std::string& target);
    // The member when it is an object; null when absent (or null), and on the wrong type.
    const nlohmann::json* Object(std::string_view name);
    const nlohmann::json* Array(std::string_view name);

  private:
    const nlohmann::json* Member(std::string_view name) const;
    void Fail(std::string_view name, std::string_view what);

    const nlohmann::json& object_;
    std::string& error_;
    std::string prefix_;
};

}  // namespace orbrail
