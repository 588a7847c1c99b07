#pragma once

#include <array>
#include <string_view>

namespace orbrail {

// The five boosters by id: the picture the shop and the booster row show, and the key of
// their texts in the string table (key + "_NAME", "_MANY" for more than one, "_ABOUT" for
// the one-line description; see ui/booster_texts.h).
struct BoosterInfo {
    std::string_view key;      // "BOOSTER_0" ...
    std::string_view picture;  // the art's picture name
};
inline constexpr std::array<BoosterInfo, 5> BOOSTERS = {{
    {"BOOSTER_0", "item/ItemRain"},
    {"BOOSTER_1", "item/ItemBomb"},
    {"BOOSTER_2", "item/ItemMultiColor"},
    {"BOOSTER_3", "item/ItemColor"},
    {"BOOSTER_4", "item/ItemBackward"},
}};

}  // namespace orbrail
