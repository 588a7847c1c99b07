#pragma once

#include <optional>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "art/marble_shader.h"
#include "art/picture_art.h"
#include "backend/sdl/compositor.h"
#include "backend/sdl/font.h"
#include "backend/sdl/picture_cache.h"
#include "backend/sdl/workers.h"
#include "engine/renderer.h"

#include <SDL_rect.h>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace orbrail {
class SpriteRenderer;
}

namespace orbrail::sdl {

// Draws the scene with an SDL renderer (a window's, or a software renderer on a surface):
// every visible SpriteRenderer and TextRenderer of an active node, in sorting order (then
// far to near by world z, then scene order), with the node's world position, z rotation
// and scale, clipped to the camera's letterbox. It draws what it is given and knows no
// picture by name: pictures come from the procedural art, drawn at the size they are shown
// and kept as textures; a sprite marked `rolling` is shaded anew from the node's full 3D
// rotation, so it rolls. Picture names that are
// files (an absolute path or one under the asset folder) are read with SDL2_image. With
// SDL's software renderer the frame is composited on the CPU straight into the surface the
// renderer draws on. Render() does not present: the window does after the frame.
class SdlRenderer final : public Renderer {
  public:
    // `renderer` is not owned and must outlive this object. `target` is the surface a
    // software renderer draws on when that is not a window's (e.g. an Offscreen's); a
    // window's own surface is found without it.
    SdlRenderer(SDL_Renderer* renderer, std::shared_ptr<Fonts> fonts,
                SDL_Surface* target = nullptr);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void Render(Engine& engine) override;

    // The parts of the output drawn anew since the last call, to be shown (SdlWindow's
    // Present): none when nothing changed, the whole output when all of it may have.
    // Frames drawn but not shown add up until they are. Valid until the next call.
    const std::vector<SDL_Rect>& TakeChanges();
    // The next frame is drawn whole (the window was uncovered or its surface replaced).
    void Invalidate();

    // Keeps the pictures that cost much to draw (the backgrounds) as files in `dir` and reads
    // them back from there, so that a later run need not draw them again.
    void KeepPicturesIn(const std::filesystem::path& dir) { kept_.emplace(dir); }

    // Colour-blind symbols on the five colours (on by default).
    void SetSymbols(bool on);
    bool Symbols() const { return options_.symbols; }

    // What the last frame drew, for tests and measurements.
    struct Stats {
        int sprites = 0;
        int marbles = 0;  // rolling marbles drawn this frame
        int shaded = 0;   // of them, shaded anew (the others had hardly turned)
        int texts = 0;
        long frames = 0;
        double shadeMs = 0;      // shading the marbles
        double drawMs = 0;       // everything else: gathering, sorting, copying
        double compositeMs = 0;  // of drawMs, the CPU compositor's drawing
        long changedPixels = 0;  // pixels drawn anew (the whole output when all were)
        int picturesKept = 0;    // pictures drawn (or read back) and kept
    };
    const Stats& LastFrame() const { return stats_; }
    // The bytes of the pictures and texts kept for the CPU compositor (none are kept in
    // memory for SDL's own drawing, which uploads them), for tests and measurements.
    std::size_t KeptPictureBytes() const;

  private:
    // A large picture is kept as tiles: fully transparent tiles are left out and fully
    // opaque ones are copied without blending, which is most of a background or a track.
    struct Tile {
        SDL_Texture* texture = nullptr;
        int x = 0, y = 0, width = 0, height = 0;  // place in the picture, pixels
        bool opaque = false;
    };
    struct Texture {
        SDL_Texture* texture = nullptr;  // null when tiled
        std::uint64_t id = 0;            // unique to this texture in the renderer's life
        int width = 0;
        int height = 0;
        std::vector<Tile> tiles;
        art::Image image;  // the picture itself, when compositing on the CPU
        // `image` is one row that stands for all `height` rows (a flat picture).
        bool rowRepeats = false;
        // The last frame that showed it (Stats::frames), kept up by Resolve.
        mutable long shown = 0;
    };
    // The picture as the CPU compositor reads it.
    static Compositor::Source SourceOf(const Texture& texture);
    static void Destroy(Texture& texture);
    struct DrawItem;
    // The last shading of a marble sprite, kept while the sprite is drawn every frame.
    struct Shaded {
        glm::quat rotation{1, 0, 0, 0};
        int size = 0;
        const art::MarbleLook* look = nullptr;
        bool symbols = true;
        long frame = 0;
        std::uint64_t version = 0;  // new whenever the pixels are shaded again
        std::vector<std::uint8_t> pixels;
    };

    // A small picture shown turned at its own size (an ice cover riding a rolling marble),
    // turned once per angle step and kept, so the compositor copies it straight rather
    // than resampling it every frame.
    struct TurnedPicture {
        Compositor::Turned turned;
        std::uint64_t id = 0;
    };
    // The turned copy of the item's picture, made on first use; null when the item is not
    // drawn so (unturned, scaled, or a large picture).
    const TurnedPicture* Turned(const DrawItem& item);

    // The size a picture shown at width x height pixels is drawn at.
    struct PictureSize {
        int width = 0, height = 0, longer = 0;
    };
    static PictureSize SizeOf(int width, int height);
    // The key of a picture at a size in pictures_, "name@WxH", written into a buffer kept
    // for it so a lookup does not build a string; valid until the next call.
    const std::string& KeyOf(const std::string& name, const PictureSize& size);
    // Texts by (text, pixel height), looked up by a view of the text without copying it.
    struct TextKeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const std::string_view x = a.first, y = b.first;
            return x < y || (x == y && a.second < b.second);
        }
    };
    const Texture* Picture(const std::string& name, int width, int height);
    // The procedural picture of that name at that size, read from the kept pictures when
    // they hold it (and kept there when newly drawn); safe on the workers' threads.
    art::Image DrawPicture(const std::string& name, const PictureSize& size) const;
    // Keeps a drawn picture (a large one replaces its older sizes of the same shape once
    // the frame is drawn).
    const Texture* Keep(const std::string& name, const PictureSize& size, art::Image image);
    // Drops the large backgrounds and tracks (the pictures PictureCache keeps) that the
    // frame does not show: called before a new one is drawn.
    void DropUnshownLevelPictures();
    // Drops the older large sizes of the pictures in `resized_` that the frame did not show.
    void DropUnshownSizes();
    // Draws the pictures the frame needs and has not got, side by side on the workers.
    void DrawMissingPictures(const std::vector<DrawItem>& items);
    const Texture* Text(const std::string& text, int pixelHeight);
    Texture Upload(const art::Image& image);
    // A texture for the current drawing path (the image itself when compositing on the
    // CPU, an upload otherwise); none when the upload failed. `rows` > 1 with an image of
    // one row: that row stands for `rows` rows (a flat picture, drawn so by DrawPicture).
    std::optional<Texture> MakeTexture(art::Image image, int rows);
    const art::MarbleShader& Shader(int size);
    void ShadeMarbles(std::vector<DrawItem>& items);
    void EnsureAtlas();
    // The frame's sprites and texts in drawing order.
    std::vector<DrawItem>& Gather(Engine& engine);
    // The picture the item's sprite was last resolved to, while its name and drawn size
    // stay the same and no picture was dropped since; null otherwise.
    const Texture* Known(const DrawItem& item) const;
    // Finds what an item draws; false when there is nothing (an unknown picture).
    bool Resolve(DrawItem& item);
    // The CPU compositor's frame, or SDL's own drawing calls.
    void Composite(const std::vector<DrawItem>& items, int outW, int outH);
    void DrawWithRenderer(const std::vector<DrawItem>& items);
    static SDL_Rect LetterboxRect();
    // The surface a software renderer draws on, when the compositor can write into it (32-bit
    // RGBA or XRGB); null otherwise.
    SDL_Surface* DirectTarget() const;

    SDL_Renderer* renderer_;
    std::shared_ptr<Fonts> fonts_;
    art::PictureOptions options_;
    std::map<std::string, Texture> pictures_;
    std::string keyScratch_;  // KeyOf's buffer
    std::map<std::pair<std::string, int>, Texture, TextKeyLess> texts_;
    std::map<int, std::unique_ptr<art::MarbleShader>> shaders_;
    // The art catalogue's look of each rolling sprite's picture (none: drawn flat).
    std::map<std::string, std::optional<art::MarbleLook>> looks_;
    SDL_Texture* atlas_ = nullptr;
    // With SDL's software renderer the frame is composited on the CPU: its own blits are too
    // slow for a full board. The threads shade the marbles and then composite the frame.
    bool compositing_ = false;
    SDL_Surface* target_ = nullptr;
    Workers workers_;
    Compositor compositor_{&workers_};
    std::map<const SpriteRenderer*, Shaded> shaded_;
    // The frame's draw list and marble work, kept for their buffers.
    std::vector<DrawItem> items_;
    std::vector<DrawItem*> marbles_;
    std::vector<std::pair<DrawItem*, Shaded*>> work_, placed_, early_;
    // Turned copies by (picture id, flips, angle step).
    std::map<std::tuple<std::uint64_t, int, int>, TurnedPicture> turned_;
    std::size_t turnedBytes_ = 0;       // their pixels
    bool direct_ = false;               // compositing straight into the target surface
    SDL_Texture* frame_ = nullptr;      // else the composited frame, copied to the target
    std::vector<std::string> missing_;  // picture names already reported as unknown
    std::optional<PictureCache> kept_;
    // Pictures kept at a new large size this frame, whose older sizes of that shape may go.
    struct Resized {
        std::string name;
        int width = 0, height = 0;
    };
    std::vector<Resized> resized_;
    // The picture each sprite was last resolved to, which spares building its key and
    // looking it up every frame; valid while `changes` is picturesChanged_ (counting the
    // pictures dropped).
    struct Resolved {
        std::string name;
        int width = 0, height = 0;
        std::uint64_t changes = 0;
        const Texture* texture = nullptr;
    };
    std::unordered_map<const SpriteRenderer*, Resolved> resolved_;
    std::uint64_t picturesChanged_ = 0;
    std::uint64_t nextId_ = 0;  // the last id given to a texture or a shading
    // What the frames since the last TakeChanges drew anew; `changedAll_`: all of it.
    std::vector<SDL_Rect> changed_;
    std::vector<SDL_Rect> taken_;  // what the last TakeChanges returned
    bool changedAll_ = false;
    // With SDL's drawing calls: a hash of the last frame drawn, which an equal frame is not
    // drawn again over (0: draw the next one whatever it holds).
    std::uint64_t lastFrameHash_ = 0;
    Stats stats_;
    // Inside the letterbox behind every picture.
    static constexpr glm::vec4 BACKDROP{24 / 255.0f, 26 / 255.0f, 34 / 255.0f, 1.0f};
};

}  // namespace orbrail::sdl
