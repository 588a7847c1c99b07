#pragma once

#include <glm/vec3.hpp>

namespace orbrail {

class Sphere;
class SphereController;

// How a fired marble joins the chain it hit: the choice of place beside the hit marble, the
// push that opens the gap there, the critically damped slide into it and the settle step
// that makes it a member of its segment. A helper of Sphere; every call acts on the joining
// marble, whose status is Joining from Begin until Settle.
class ShotJoin {
  public:
    // The farther of the two candidate places wins when the nearer is less than this much
    // nearer (squared distances) and the farther lies this much more in the line of flight.
    static constexpr float PLACE_BIAS = 1.5f;

    // The place rule: true when a shot at `here` flying along `direction` takes the place
    // `ahead` of the marble it hit (towards the hole), false for the place `behind` it.
    static bool ChoosesAhead(glm::vec3 here, glm::vec3 direction, glm::vec3 ahead,
                             glm::vec3 behind);

    // The shot touched the chain marble `hit` of `path`: it starts joining at the place the
    // rule chooses, enters the path's list and pushes the part ahead to open the gap.
    static void Begin(Sphere& shot, Sphere& hit, SphereController& path);
    // Makes room for the joining marble: the part from the head to its joint leader becomes
    // a segment of its own running Sphere::PUSH_SPEED faster.
    static void PushHeadToJoin(Sphere& shot);
    // One frame of the slide towards the place beside the joint neighbours.
    static void Slide(Sphere& shot);
    // The joining marble touched `o`: a neighbour it had none of on that side becomes its
    // joint leader or follower.
    static void Touch(Sphere& shot, Sphere& o);
    // The settle step after the slide: the marble becomes a Moving member of its segment
    // and the group around it is checked.
    static void Settle(Sphere& shot);

  private:
    static void EndSlide(Sphere& shot, glm::vec3 target);
};

}  // namespace orbrail
