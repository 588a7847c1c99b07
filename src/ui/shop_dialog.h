#pragma once

#include <array>

#include "engine/controls.h"
#include "ui/dialog.h"

namespace orbrail {

class Node;

// The shop (a dialog of type Shop): tab 0 sells booster packs for rubies ("shop.buy.0" ..
// "shop.buy.4" in a scrolling list), tab 1 tells where free rubies come from (the daily
// gift, videos); "shop.tab.0" and "shop.tab.1" switch, "shop.close" closes. While it is
// open during a level the game is held (from 0.5 s after it shows until it closes).
class ShopDialog : public Dialog {
  public:
    static constexpr int BOOSTER_PRICE = 10;  // rubies, any pack
    static constexpr std::array<int, 5> BOOSTER_NUMBERS = {1, 3, 4, 5, 5};  // pack size by id
    static constexpr float PAUSE_DELAY = 0.5f;                              // seconds
    static constexpr float TOAST_SECONDS = 1.5f;

    Handle<TabGroup> tabs;

    // The template's node tree (inactive until shown).
    static Node* Build();

    void Show() override;
    void Close() override;
    void OnBuyBoosterClick(int boosterID);
    void CloseDialog();
    void SelectTab(int index);
};

}  // namespace orbrail
