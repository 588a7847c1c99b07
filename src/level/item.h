#pragma once

#include <array>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace orbrail {

class Collider;
class Sphere;

// A power-up item: it floats where a group exploded for LIFE_TIME seconds, and a fired
// marble that touches it is used up and makes the item's effect happen.
//
// Order of the two overlap reactions: a flying marble that touches an item and the item
// itself both react to that overlap, and only the first to run sees the marble still flying.
// The item always goes first: whichever side the trigger events reach first, the marble's
// own rule for the tag "Item" hands the marble to Collect() before it would end its flight,
// so a touched item's effect always happens, and the item (not the marble) then ends the
// flight, once.
class Item : public Behaviour {
  public:
    // Seconds an untouched item stays; seconds a collected one stays before it goes.
    static constexpr float LIFE_TIME = 10.0f;
    static constexpr float COLLECTED_TIME = 0.1f;

    // The marble that touched it.
    Handle<Sphere> flyingSphere;

    void Awake() override;
    void OnTriggerEnter(const Collider& other) override;

    // A marble touched the item: when the marble is flying and the item was not collected
    // yet, it is used up and the effect happens. True when it was collected now.
    bool Collect(Sphere& marble);
    bool collected() const { return collected_; }
    void MyDestroy();

    // The class name of the item ("ItemPause"), as dumps and the test aids name it.
    virtual std::string_view kind() const = 0;

  protected:
    // The item goes shortly and the marble at once; each override then adds its effect.
    virtual void DoTask();

  private:
    bool collected_ = false;
};

// The cannon's current marble becomes a bomb.
class ItemBomb final : public Item {
  public:
    std::string_view kind() const override { return "ItemBomb"; }

  protected:
    void DoTask() override;
};

// The cannon's current marble becomes a colour-changing shot.
class ItemColor final : public Item {
  public:
    std::string_view kind() const override { return "ItemColor"; }

  protected:
    void DoTask() override;
};

// Both cannon marbles become jokers.
class ItemMultiColor final : public Item {
  public:
    std::string_view kind() const override { return "ItemMultiColor"; }

  protected:
    void DoTask() override;
};

// Every chain pauses.
class ItemPause final : public Item {
  public:
    std::string_view kind() const override { return "ItemPause"; }

  protected:
    void DoTask() override;
};

// Every chain rolls back for a moment.
class ItemBackward final : public Item {
  public:
    std::string_view kind() const override { return "ItemBackward"; }

  protected:
    void DoTask() override;
};

// A rain of bombs falls on the chains.
class ItemRainBomb final : public Item {
  public:
    std::string_view kind() const override { return "ItemRainBomb"; }

  protected:
    void DoTask() override;
};

// Coins fly to the ruby counter (a show only: the balance does not change).
class ItemCoin final : public Item {
  public:
    std::string_view kind() const override { return "ItemCoin"; }

  protected:
    void DoTask() override;
};

// The seven item kinds; the template of kind K is "item/" + K.
inline constexpr std::array<std::string_view, 7> ITEM_KINDS = {
    "ItemBomb",     "ItemColor",    "ItemMultiColor", "ItemPause",
    "ItemBackward", "ItemRainBomb", "ItemCoin"};
bool IsItemKind(std::string_view kind);

// Drop weights of the first six templates of MonoUtils::items.
inline constexpr std::array<float, 6> ITEM_WEIGHTS = {100, 100, 100, 100, 100, 20};
// Margins of the visible area inside which a dropped item is placed, world units: an item
// nearer an edge could not be reached, so such a drop places nothing.
inline constexpr float ITEM_MARGIN_X = 0.3f;
inline constexpr float ITEM_MARGIN_Y = 1.0f;
// A dropped item floats this far towards the viewer from the marble it replaces.
inline constexpr float ITEM_DEPTH = 0.3f;
bool InsideItemArea(float x, float y, float halfWidth, float halfHeight);

// Registers the item templates on the current engine (where missing).
void RegisterItemTemplates();

}  // namespace orbrail
