/*
 * Builds booster texts by joining a booster's key with a suffix, looking that up in the string
 * table and filling in the placeholders.
 */
#include "ui/booster_texts.h"

#include "progress/boosters.h"
#include "ui/language.h"

namespace orbrail {

namespace {

std::string BoosterText(int id, std::string_view suffix) {
    if (id < 0 || id >= static_cast<int>(BOOSTERS.size())) return {};
    return Language::Get(std::string(BOOSTERS[static_cast<std::size_t>(id)].key) +
                         std::string(suffix));
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

namespace BoosterTexts {

std::string Name(int id) {
    return BoosterText(id, "_NAME");
}

std::string About(int id) {
    return BoosterText(id, "_ABOUT");
}

std::string Bought(int id, int count) {
    // Checked here as well, because BoosterText's empty result would otherwise leave a purchase
    // message without a booster name.
    if (id < 0 || id >= static_cast<int>(BOOSTERS.size())) return {};
    return FormatText("SHOP_BOUGHT", count, BoosterText(id, count == 1 ? "_NAME" : "_MANY"));
}

}  // namespace BoosterTexts

std::string FormatText(std::string_view key, int count, std::string_view booster) {
    std::string text = Language::Get(key);
    ReplaceAll(text, "{count}", std::to_string(count));
    ReplaceAll(text, "{booster}", booster);
    return text;
}

}  // namespace orbrail
