#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz_input.h"
#include "services/c_utils_web.h"

namespace orbrail::fuzz {

// A broken property unless the int a document reader gave for `name` is the document's own
// number (or the default 0 when the member is missing or null).
inline void ExpectReadAsGiven(const nlohmann::json& object, std::string_view name, int read) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        if (read != 0) Broken("a missing number read as another than 0");
        return;
    }
    const bool same =
        it->is_number_unsigned()
            ? read >= 0 && static_cast<std::uint64_t>(read) == it->get<std::uint64_t>()
            : it->is_number_integer() && it->get<std::int64_t>() == read;
    if (!same) Broken("a number read as another");
}

// The same for a text member (empty when missing or null).
inline void ExpectReadAsGiven(const nlohmann::json& object, std::string_view name,
                              const std::string& read) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        if (!read.empty()) Broken("a missing text read as another than empty");
        return;
    }
    if (!it->is_string() || it->get_ref<const std::string&>() != read)
        Broken("a text read as another");
}

// The copy of a document that reads, as `orbrail prefs documents` prints it.
inline void PrintAsListed(const nlohmann::json& document) {
    const std::string printed = CUtils::Printable(
        document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace), true);
    for (const char c : printed) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x7f || (byte < 0x20 && c != '\n')) Broken("a raw byte in the printed copy");
    }
}

}  // namespace orbrail::fuzz
