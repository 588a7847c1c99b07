#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace orbrail::sdl {

// Composites pictures into an RGBA framebuffer on the CPU, on two threads (each owns half of
// the rows). The SDL software renderer blends about 6 ns a pixel and scales slower still;
// this does a full board well inside a frame. Sources have straight alpha (RGBA bytes).
class Compositor {
  public:
    struct Source {
        const std::uint8_t* pixels = nullptr;  // RGBA, straight alpha
        int width = 0, height = 0;
        int pitch = 0;  // bytes between rows
    };
    struct Op {
        Source source;
        glm::vec2 centre{0};  // framebuffer pixels
        glm::vec2 size{0};    // drawn size, pixels; negative flips
        float angle = 0;      // degrees clockwise on screen, about the centre
        glm::vec4 tint{1};    // multiplies colour and alpha
    };

    // `bgra`: pixels are written as B, G, R, A bytes (SDL's ARGB8888 and RGB888 on a
    // little-endian machine, the usual window surface), else as R, G, B, A.
    void Resize(int width, int height, bool bgra = false);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Pixels outside the clip rectangle are black; the clip's inside starts as `fill`.
    void Begin(int clipX, int clipY, int clipWidth, int clipHeight, glm::vec4 fill);
    void Add(const Op& op) { ops_.push_back(op); }
    // Draws every added op in order into `out` (rows of Width() pixels; the locked frame
    // texture, so the frame is not copied once more), or with null into Pixels().
    void Finish(std::uint32_t* out = nullptr);
    const std::uint32_t* Pixels() const { return pixels_.data(); }

  private:
    void DrawBand(int y0, int y1);
    void DrawUnderlay(int y0, int y1);
    static bool Same(const Op& a, const Op& b);
    void Draw(const Op& op, int y0, int y1);

    int width_ = 0, height_ = 0;
    int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
    std::uint32_t fill_ = 0;
    bool bgra_ = false;
    std::uint32_t* out_ = nullptr;  // the frame being drawn
    std::vector<std::uint32_t> pixels_;
    std::vector<Op> ops_;
    // The leading large ops (background, track) drawn once into a layer that later frames
    // copy while those ops stay the same; `underlayOps_` is how many ops it holds.
    std::vector<std::uint32_t> underlay_;
    std::vector<Op> underlayKey_;
    std::size_t underlayOps_ = 0;
    bool underlayValid_ = false;
};

}  // namespace orbrail::sdl
