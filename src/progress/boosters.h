#pragma once

#include <array>
#include <string_view>

namespace orbrail {

// The five boosters by id: what the shop and the booster row call them and show.
struct BoosterInfo {
    std::string_view name;     // "Bomb rain" ...
    std::string_view picture;  // the art's picture name
};
inline constexpr std::array<BoosterInfo, 5> BOOSTERS = {{
    {"Bomb rain", "item/ItemRain"},
    {"Bomb", "item/ItemBomb"},
    {"Jokers", "item/ItemMultiColor"},
    {"Colour shot", "item/ItemColor"},
    {"Roll back", "item/ItemBackward"},
}};

}  // namespace orbrail
