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
        int pitch = 0;  // bytes between rows; 0: every row is the first (a flat picture)
    };
    struct Op {
        Source source;
        glm::vec2 centre{0};  // framebuffer pixels
        glm::vec2 size{0};    // drawn size, pixels; negative flips
        float angle = 0;      // degrees clockwise on screen, about the centre
        glm::vec4 tint{1};    // multiplies colour and alpha
        // Changes whenever the source's pixels may have changed while `pixels` stayed the
        // same (a picture drawn anew at the same address, a marble shaded again).
        std::uint64_t version = 0;
    };
    // A rectangle of the frame, pixels.
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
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
    // with null into Pixels(). With `kept` (the caller's word that `out` still holds the
    // last frame drawn into it) only the tiles whose ops changed are drawn again; Changed()
    // then lists them.
    void Finish(std::uint32_t* out = nullptr, int stride = 0, bool kept = true);
    const std::uint32_t* Pixels() const { return pixels_.data(); }
    // The parts of the frame the last Finish drew, merged into few rectangles (the whole
    // frame when it drew everything; none when nothing changed).
    const std::vector<Rect>& Changed() const { return changed_; }
    // The next Finish draws the whole frame.
    void Invalidate() { drawn_ = false; }
    // A picture turned `angle` degrees clockwise and drawn at `size` (negative flips), sampled
    // as a turned op is, into a straight-alpha RGBA picture of its own just large enough to
    // hold it (`width` x `height`, odd or even as the drawn size rounds, so that copied
    // straight about the same centre it lies where the unturned picture would). Lets a
    // caller turn a small picture once per angle step instead of every frame.
    struct Turned {
        std::vector<std::uint8_t> rgba;
        int width = 0, height = 0;
    };
    static Turned Turn(const Source& source, glm::vec2 size, float angle);

    // Below this many pixels to draw, a frame is drawn on the calling thread alone: waking
    // the helpers costs more than they save.
    static constexpr long PARALLEL_PIXELS = 96 * 1024;

    // Rows drawn together by one thread: 32 rows of a 1080-pixel frame are 135 KiB.
    static constexpr int BAND_ROWS = 32;
    // Columns of a tile, the unit whose ops are compared with the last frame's.
    static constexpr int TILE_COLUMNS = 32;

  private:
    // An op's rows [top, bottom) and columns [left, right) within the clip: it is drawn only
    // into the tiles it crosses.
    struct Span {
        std::size_t op;
        int top, bottom, left, right;
    };
    void DrawBand(int band);
    void DrawUnderlay(int y0, int y1);
    static bool Same(const Op& a, const Op& b);
    // Whether the op's picture is copied pixel for pixel (unturned, at about its own size).
    static bool Straight(const Op& op);
    // The frame pixels the op may draw into (before clipping).
    static Rect Reach(const Op& op);
    static std::uint64_t Hash(const Op& op);
    // Draws the part of `op` in rows [y0, y1) and columns [x0, x1).
    void Draw(const Op& op, int y0, int y1, int x0, int x1);
    // Marks the tiles whose ops differ from the last frame's; true when any does.
    bool FindChanges(bool all);

    int width_ = 0, height_ = 0;
    int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
    std::uint32_t fill_ = 0;
    bool bgra_ = false;
    Workers* workers_;
    std::uint32_t* out_ = nullptr;  // the frame being drawn
    int stride_ = 0;                // pixels between its rows
    std::vector<Span> spans_;       // the ops after the underlay that touch the clip
    // The spans crossing band b: bandSpans_[bandFirst_[b] .. bandFirst_[b + 1]), indices into
    // spans_ in op order.
    std::vector<std::size_t> bandFirst_, bandFill_;
    std::vector<std::uint32_t> bandSpans_;
    std::vector<std::uint32_t> pixels_;
    std::vector<Op> ops_;
    // The leading large ops (background, track) drawn once into a layer that later frames
    // copy while those ops stay the same; `underlayOps_` is how many ops it holds.
    std::vector<std::uint32_t> underlay_;
    std::vector<Op> underlayKey_;
    std::size_t underlayOps_ = 0;
    bool underlayValid_ = false;
    // Per tile (row-major, tilesX_ per band): a hash of the ops that touch it, in order, and
    // whether it is drawn this frame. `drawn_`: the target holds the frame these hashes say.
    int tilesX_ = 0;
    std::vector<std::uint64_t> tileHash_, lastTileHash_;
    std::vector<std::uint8_t> dirty_;
    std::vector<Rect> changed_;
    std::uint32_t* lastOut_ = nullptr;
    int lastStride_ = 0;
    bool drawn_ = false;
};

}  // namespace orbrail::sdl
