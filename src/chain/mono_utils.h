#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object.h"

namespace orbrail {

class Node;

// The level scene's registry of templates, by template name. The marble templates are
// registered by RegisterMarbleTemplates(); a level scene without a registry object uses the
// defaults below.
class MonoUtils : public Behaviour {
  public:
    static inline Handle<MonoUtils> instance;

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
    // Rain-of-bombs routines running; the cannon does not fire while it is above 0.
    int numDroppingBomb = 0;
    // Where bonus trails and coin trails end (scene anchors; null: the world origin).
    Handle<Node> scoreMoveTarget;
    Handle<Node> coinMoveTarget;
    // The floating "+N" text of a bonus.
    std::string bonusText = "fx/bonusText";

    void Awake() override { instance = this; }

    // The scene's registry, or the defaults when the scene has none.
    static const MonoUtils& Get();
};

// Registers the marble, shadow, ice and explosion templates on the current engine.
// Tracer speed in world units per second (template data).
inline constexpr float kTraceSpeed = 6.0f;
void RegisterMarbleTemplates();

}  // namespace orbrail
