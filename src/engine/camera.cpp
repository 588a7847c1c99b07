/*
 * Maps between viewport pixels and world units with a single scale, the smaller of the two axis
 * fits, so the design area stays whole and undistorted. Both conversions work from the viewport's
 * centre and undo each other in x and y; y is negated because it runs down on screen.
 */
#include "engine/camera.h"

#include <algorithm>

#include "engine/engine.h"

namespace orbrail {

Camera& Camera::main() {
    return Engine::Current().camera();
}

void Camera::SetViewport(int widthPixels, int heightPixels) {
    // At least one pixel each way keeps the scale above zero, since ScreenToWorld divides by it.
    viewport_ = {std::max(widthPixels, 1), std::max(heightPixels, 1)};
}

float Camera::pixelsPerUnit() const {
    return std::min(static_cast<float>(viewport_.x) / (2.0f * DESIGN_HALF_WIDTH),
                    static_cast<float>(viewport_.y) / (2.0f * DESIGN_HALF_HEIGHT));
}

Camera::Rect Camera::Letterbox() const {
    const float ppu = pixelsPerUnit();
    const float w = 2.0f * DESIGN_HALF_WIDTH * ppu;
    const float h = 2.0f * DESIGN_HALF_HEIGHT * ppu;
    // A 1080 x 2400 viewport has scale min(120, 150) = 120, giving a 1080 x 1920 area at y = 240.
    return {(static_cast<float>(viewport_.x) - w) * 0.5f,
            (static_cast<float>(viewport_.y) - h) * 0.5f, w, h};
}

glm::vec3 Camera::ScreenToWorld(glm::vec2 screen) const {
    const float ppu = pixelsPerUnit();
    const glm::vec2 centre(static_cast<float>(viewport_.x) * 0.5f,
                           static_cast<float>(viewport_.y) * 0.5f);
    return {position.x + (screen.x - centre.x) / ppu, position.y - (screen.y - centre.y) / ppu,
            0.0f};
}

glm::vec2 Camera::WorldToScreen(glm::vec3 world) const {
    const float ppu = pixelsPerUnit();
    const glm::vec2 centre(static_cast<float>(viewport_.x) * 0.5f,
                           static_cast<float>(viewport_.y) * 0.5f);
    return {centre.x + (world.x - position.x) * ppu, centre.y - (world.y - position.y) * ppu};
}

}  // namespace orbrail
