#pragma once

#include <string>
#include <string_view>

namespace orbrail {

// What the player reads about a booster (ids as in progress/boosters.h), from the string
// table. An id out of range gives empty texts.
namespace BoosterTexts {
std::string Name(int id);   // "Bomb rain"
std::string About(int id);  // "Six bombs fall on the chains": what it does, on one line
// What a purchase of `count` of them gave: "+3 Bombs" (the name alone for one: "+1 Bomb").
std::string Bought(int id, int count);
}  // namespace BoosterTexts

// The string-table text `key` with every "{count}" replaced by `count` and every
// "{booster}" by `booster`.
std::string FormatText(std::string_view key, int count, std::string_view booster = {});

}  // namespace orbrail
