// The promotion document, as downloaded or cached: the list read from it, and the copy
// `orbrail prefs documents` prints of one that reads.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "fuzz_document.h"
#include "fuzz_input.h"
#include "services/promote_controller.h"

// Reads the input with Promotes::Parse, then parses the same text again as plain JSON and takes
// that as the reference for what the reader gave. A refusal must leave an error and no list; a
// success must leave no error, and its list must match the document item by item, in order.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbrail;
    const std::string_view text = fuzz::Text(data, size);
    std::optional<std::vector<Promote>> list;
    std::string error;
    if (!Promotes::Parse(text, list, error)) {
        if (error.empty()) fuzz::Broken("a refused document without an error");
        if (list) fuzz::Broken("a refused document gave a list");
        return 0;
    }
    if (!error.empty()) fuzz::Broken("a read document with an error");
    // This parse throws on malformed text and nothing here catches it, so accepting a document
    // that is not valid JSON stops the run as well.
    const auto j = nlohmann::json::parse(text);
    if (list) {
        const nlohmann::json& items = j.at("promotes");
        // The sizes must agree before the loop, which uses the list's positions to index the
        // document's items.
        if (items.size() != list->size()) fuzz::Broken("promotions lost or added");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Promote& p = (*list)[i];
            fuzz::ExpectReadAsGiven(items[i], "featureWidth", p.featureWidth);
            fuzz::ExpectReadAsGiven(items[i], "featureHeight", p.featureHeight);
            fuzz::ExpectReadAsGiven(items[i], "rewardValue", p.rewardValue);
            // The enums are compared as plain numbers, so a missing type must read as 0 and an
            // unknown one may not be swapped for another.
            fuzz::ExpectReadAsGiven(items[i], "type", static_cast<int>(p.type));
            fuzz::ExpectReadAsGiven(items[i], "rewardType", static_cast<int>(p.rewardType));
            fuzz::ExpectReadAsGiven(items[i], "package", p.package);
            fuzz::ExpectReadAsGiven(items[i], "featureUrl", p.featureUrl);
            fuzz::ExpectReadAsGiven(items[i], "message", p.message);
            fuzz::ExpectReadAsGiven(items[i], "rewardMessage", p.rewardMessage);
            (void)CUtils::Printable(p.featureUrl);  // the listing's picture line
        }
    } else if (j.contains("promotes") && !j["promotes"].is_null()) {
        // Only a missing or null member may read as no list; an empty array must still give one,
        // of size 0.
        fuzz::Broken("a list that is not read");
    }
    fuzz::PrintAsListed(j);
    return 0;
}
