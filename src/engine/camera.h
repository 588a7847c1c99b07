#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace orbrail {

// The orthographic scene camera, looking along +z. The design area, 9 x 16 world units
// centred on the camera, is shown whole and as large as the viewport allows; the rest of
// the viewport is letterbox bars. Screen coordinates are pixels from the viewport's top
// left corner, y downwards.
class Camera {
  public:
    static constexpr float DESIGN_HALF_WIDTH = 4.5f;
    static constexpr float DESIGN_HALF_HEIGHT = 8.0f;

    // The camera of the current engine (reset with it).
    static Camera& main();

    // World position of the centre of the view (z is ignored by the mapping).
    glm::vec3 position{0.0f, 0.0f, -10.0f};

    void SetViewport(int widthPixels, int heightPixels);
    glm::ivec2 viewport() const { return viewport_; }

    // Half extent of the visible play area in world units (the design area).
    float halfWidth() const { return DESIGN_HALF_WIDTH; }
    float halfHeight() const { return DESIGN_HALF_HEIGHT; }

    struct Rect {
        float x, y, width, height;  // pixels
    };
    // Where the design area lies in the viewport.
    Rect Letterbox() const;
    float pixelsPerUnit() const;

    // z of the result is 0 (the play plane).
    glm::vec3 ScreenToWorld(glm::vec2 screen) const;
    glm::vec2 WorldToScreen(glm::vec3 world) const;

  private:
    glm::ivec2 viewport_{540, 960};
};

}  // namespace orbrail
