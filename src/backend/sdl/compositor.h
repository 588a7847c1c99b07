#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace orbrail::sdl {

class Workers;

// Composites pictures into an RGBA framebuffer on the CPU. The frame is drawn in bands of
// rows small enough to stay in a core's cache while every picture that crosses them is
// blended in, and the bands are shared out among the workers' threads. The SDL software
// renderer blends about 6 ns a pixel and scales slower still; this does a full board well
// inside a frame. Sources have straight alpha (RGBA bytes).
class Compositor {
  public:
    // `workers` (not owned, may be null: one thread) must outlive this object.
    explicit Compositor(Workers* workers = nullptr) : workers_(workers) {}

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
    bool Bgra() const { return bgra_; }
    // Pixels outside the clip rectangle are black; the clip's inside starts as `fill`.
    void Begin(int clipX, int clipY, int clipWidth, int clipHeight, glm::vec4 fill);
    void Add(const Op& op) { ops_.push_back(op); }
    // Draws every added op in order into `out`, whose rows are `stride` pixels apart (0:
    // Width()), e.g. the target surface itself so that the frame is not copied once more;
    // with null into Pixels().
    void Finish(std::uint32_t* out = nullptr, int stride = 0);
    const std::uint32_t* Pixels() const { return pixels_.data(); }

    // Rows drawn together by one thread: 32 rows of a 1080-pixel frame are 135 KiB.
    static constexpr int BAND_ROWS = 32;

  private:
    // An op's rows, [top, bottom), within the clip: it is drawn only into bands it crosses.
    struct Span {
        std::size_t op;
        int top, bottom;
    };
    void DrawBand(int y0, int y1);
    void DrawUnderlay(int y0, int y1);
    static bool Same(const Op& a, const Op& b);
    void Draw(const Op& op, int y0, int y1);

    int width_ = 0, height_ = 0;
    int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
    std::uint32_t fill_ = 0;
    bool bgra_ = false;
    Workers* workers_;
    std::uint32_t* out_ = nullptr;  // the frame being drawn
    int stride_ = 0;                // pixels between its rows
    std::vector<Span> spans_;       // the ops after the underlay that touch the clip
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
