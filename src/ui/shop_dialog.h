#pragma once

#include <array>

#include "engine/controls.h"
#include "ui/dialog.h"

namespace orbrail {

class Node;

// The shop (a dialog of type Shop): tab 0 sells booster packs for rubies ("shop.buy.0" ..
// "shop.buy.4" in a scrolling list, each row with the booster's name, what it does and how
// many the player has; a fade and arrow at the bottom while more rows lie below), tab 1 tells where
// free rubies come from (the daily gift, videos); "shop.tab.0" and "shop.tab.1" switch,
// "shop.close" closes. While it is open during a level the game is held (from 0.5 s after it shows
// until it closes).
class ShopDialog : public Dialog {
  public:
    static constexpr int BOOSTER_PRICE = 10;                                // rubies, any pack
    static constexpr std::array<int, 5> BOOSTER_NUMBERS = {1, 3, 4, 5, 5};  // pack size by id
    static constexpr float PAUSE_DELAY = 0.5f;                              // seconds
    static constexpr float TOAST_SECONDS = 1.5f;

    static constexpr float WHEEL_STEP = 0.8f;  // world units the packs scroll per notch

    Handle<TabGroup> tabs;
    Handle<ScrollArea> packs;  // the list of packs on tab 0
    Handle<Node> moreBelow;    // "shop.more": the fade and arrow at the list's bottom edge

    // The template's node tree (inactive until shown).
    static Node* Build();

    void Show() override;
    void Update() override;
    void Close() override;
    void OnBuyBoosterClick(int boosterID);
    void CloseDialog();
    void SelectTab(int index);
    // Whether the list of packs shows its sign that more lie below its view.
    bool MoreBelow() const;
};

}  // namespace orbrail
