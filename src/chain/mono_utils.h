#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"

namespace orbrail {

class Node;

// The world's forward axis (+z); marble effects and shots are offset along it.
inline constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
// Volume of the chain's sound effects, 0..1.
inline constexpr float kEffectVolume = 0.5f;

// The level scene's registry of templates, by template name. The marble templates are
// registered by RegisterMarbleTemplates(); a level scene without a registry object uses the
// defaults below.
class MonoUtils : public Behaviour {
  public:
    static inline Instance<MonoUtils> instance;

    // One normal template per colour, indexed by colour (Sphere1 = 0).
    std::vector<std::string> spheres = {"marble/Sphere1", "marble/Sphere2", "marble/Sphere3",
                                        "marble/Sphere4", "marble/Sphere5"};
    // One colour-changing shot template per colour.
    std::vector<std::string> sphereColors = {"marble/Color1", "marble/Color2", "marble/Color3",
                                             "marble/Color4", "marble/Color5"};
    std::string multiColor = "marble/MultiColor";
    std::string bomb = "marble/Bomb";
    std::string pusher = "marble/Pusher";
    std::string hidden = "marble/Hidden";
    std::string black = "marble/Black";
    // One tracer per path count (index numPaths − 1).
    std::array<std::string, 2> trace = {"marble/Trace1", "marble/Trace2"};
    std::string ballShadow = "shadow";
    std::string iceCover = "ice";
    // Ice cover picture per layer count, index layers − 1.
    std::vector<std::string> iceCoverSprites = {"ice/1", "ice/2", "ice/3"};
    std::string sphereExplosion = "fx/explode";
    // A hidden marble showing its colour, a colour shot repainting a marble.
    std::string hiddenExplosion = "fx/reveal";
    std::string colorExplosion = "fx/repaint";
    // The splinters of a broken ice layer, one per number of layers left (index = layers
    // left, 0 .. Const::MAX_ICE_LAYERS − 1).
    std::vector<std::string> breakIceFx = {"fx/breakIce0", "fx/breakIce1", "fx/breakIce2"};
    // The blast of a bomb shot or of a bomb of the rain.
    std::string bombExplosion = "fx/bombExplode";
    // Rain-of-bombs routines running; the cannon does not fire while it is above 0.
    int numDroppingBomb = 0;
    // The warning smoke shown at a hole while the front marble is near it.
    std::string smokeHolePrefab = "fx/smokeHole";
    // One falling bomb of the rain of bombs (it lands as a bomb shot).
    std::string rainBomb = "fx/rainBomb";
    // The power-up item templates. A drop draws among the first six (ITEM_WEIGHTS): the
    // rain of bombs is the rare one; the coin, seventh, is only ever placed on purpose.
    std::vector<std::string> items = {"item/ItemBomb",  "item/ItemColor",    "item/ItemMultiColor",
                                      "item/ItemPause", "item/ItemBackward", "item/ItemRainBomb",
                                      "item/ItemCoin"};
    // Where bonus trails and coin trails end (scene anchors; null: the world origin).
    Handle<Node> scoreMoveTarget;
    Handle<Node> coinMoveTarget;
    // The floating "+N" text of a bonus.
    std::string bonusText = "fx/bonusText";

    // The rain of bombs: RAIN_BOMBS bombs dropped at least RAIN_GAP seconds apart onto the
    // chains while the play state is normal; stops early when the board is empty.
    static constexpr int RAIN_BOMBS = 6;
    static constexpr float RAIN_GAP = 0.6f;        // seconds
    static constexpr float RAIN_POLL = 0.1f;       // seconds between two looks
    static constexpr float RAIN_FALL_TIME = 0.7f;  // seconds from the sky onto the target
    // Where a falling bomb starts, relative to its target.
    static constexpr glm::vec3 RAIN_FROM{-3.0f, 8.0f, -4.0f};

    void Awake() override { instance = this; }

    // The rain of bombs, a routine of the registry object (items and boosters start it).
    Routine RainBomb();
    // Marbles on all paths of the level.
    static int GetTotalBalls();
    // World positions of the chain marbles, interleaved by index: every path's marble 0
    // (the front one), then every path's marble 1, and so on.
    static std::vector<glm::vec3> GetPositions();

    // The scene's registry, or the defaults when the scene has none.
    static const MonoUtils& Get();
};

// Registers the marble, shadow, ice and explosion templates on the current engine.
// Tracer speed in world units per second (template data).
inline constexpr float kTraceSpeed = 6.0f;
void RegisterMarbleTemplates();

// The rain's choice of target among `positions` (as GetPositions orders them): with a draw
// r in 0..9, when r <= 5 and there are six or more, the fifth or the sixth; else, with one or
// two, the first; else a uniform pick that leaves out the last. None when empty.
std::optional<glm::vec3> ChooseRainTarget(std::vector<glm::vec3> positions);

}  // namespace orbrail
