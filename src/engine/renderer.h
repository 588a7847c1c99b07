#pragma once

namespace orbrail {

class Engine;

// Draws the scene in the engine's render phase, reading SpriteRenderer and TextRenderer
// components (plain data) and the main camera. The headless renderer draws nothing.
class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void Render(Engine& engine) = 0;
};

class NullRenderer final : public Renderer {
  public:
    void Render(Engine&) override { ++frames; }
    long frames = 0;
};

}  // namespace orbrail
