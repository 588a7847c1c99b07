#include "services/document_reader.h"

#include <cstdint>
#include <limits>

#include "platform/json_depth.h"

namespace orbrail {

std::optional<nlohmann::json> ParseDocumentObject(std::string_view text, std::string& error) {
    // The parser's work grows with the depth, and printing a value (or copying one) recurses
    // once per level, so a document nested far deeper than any the service sends is refused
    // by a scan before it is parsed.
    if (!JsonNestsWithin(text)) {
        error = "nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
        return std::nullopt;
    }
    nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    if (object.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    if (!object.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    return object;
}

// The pointer leads into the caller's object and is valid only while that object lives unchanged.
const nlohmann::json* DocumentReader::Member(std::string_view name) const {
    const auto it = object_.find(name);
    if (it == object_.end() || it->is_null()) return nullptr;
    return &*it;
}

void DocumentReader::Fail(std::string_view name, std::string_view what) {
    // Later failures do not replace the first. Prefix "adUnitIds." and name "iosBanner" give:
    // field "adUnitIds.iosBanner": not a text.
    if (error_.empty()) error_ = "field \"" + prefix_ + std::string(name) + "\": " + std::string(what);
}

void DocumentReader::Read(std::string_view name, int& target) {
    const nlohmann::json* value = Member(name);
    if (value == nullptr) return;
    if (!value->is_number_integer()) return Fail(name, "not an integer");
    // Above 2^63 the reader keeps a number unsigned, which read as signed would wrap round.
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return Fail(name, "out of range");
    const auto number = value->get<std::int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return Fail(name, "out of range");
    target = static_cast<int>(number);
}

void DocumentReader::Read(std::string_view name, std::string& target) {
    const nlohmann::json* value = Member(name);
    if (value == nullptr) return;
    if (!value->is_string()) return Fail(name, "not a text");
    target = value->get<std::string>();
}

// Null covers both an absent member and a wrong type; only the latter sets the error.
const nlohmann::json* DocumentReader::Object(std::string_view name) {
    const nlohmann::json* value = Member(name);
    if (value == nullptr) return nullptr;
    if (!value->is_object()) {
        Fail(name, "not an object");
        return nullptr;
    }
    return value;
}

const nlohmann::json* DocumentReader::Array(std::string_view name) {
    const nlohmann::json* value = Member(name);
    if (value == nullptr) return nullptr;
    if (!value->is_array()) {
        Fail(name, "not an array");
        return nullptr;
    }
    return value;
}

}  // namespace orbrail
