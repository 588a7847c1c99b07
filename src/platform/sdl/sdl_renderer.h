#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/art/marble_shader.h"
#include "platform/art/picture_art.h"
#include "platform/renderer.h"
#include "platform/sdl/font.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace orbrail::sdl {

// Draws the scene with an SDL renderer (a window's, or a software renderer on a surface):
// every visible SpriteRenderer and TextRenderer of an active node, in sorting order (then
// far to near by world z, then scene order), with the node's world position, z rotation
// and scale, clipped to the camera's letterbox. Pictures come from the procedural art,
// drawn at the size they are shown and kept as textures; marble pictures are shaded anew
// every frame from the node's full 3D rotation, so they roll. Picture names that are
// files (an absolute path or one under the asset folder) are read with SDL2_image.
// Render() does not present: the window does after the frame.
class SdlRenderer final : public Renderer {
  public:
    // `renderer` is not owned and must outlive this object.
    SdlRenderer(SDL_Renderer* renderer, std::shared_ptr<Fonts> fonts);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void Render(Engine& engine) override;

    // Colour-blind symbols on the five colours (on by default).
    void SetSymbols(bool on);
    bool Symbols() const { return options_.symbols; }

    // What the last frame drew, for tests and measurements.
    struct Stats {
        int sprites = 0;
        int marbles = 0;  // shaded this frame
        int texts = 0;
        long frames = 0;
    };
    const Stats& LastFrame() const { return stats_; }

  private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    struct DrawItem;

    const Texture* Picture(const std::string& name, int width, int height);
    const Texture* Text(const std::string& text, int pixelHeight);
    Texture Upload(const art::Image& image);
    const art::MarbleShader& Shader(int size);
    void ShadeMarbles(std::vector<DrawItem>& items);
    void EnsureAtlas();

    SDL_Renderer* renderer_;
    std::shared_ptr<Fonts> fonts_;
    art::PictureOptions options_;
    std::map<std::string, Texture> pictures_;
    std::map<std::pair<std::string, int>, Texture> texts_;
    std::map<int, std::unique_ptr<art::MarbleShader>> shaders_;
    std::map<std::string, art::MarbleLook> looks_;
    SDL_Texture* atlas_ = nullptr;
    std::vector<std::string> missing_;  // picture names already reported as unknown
    Stats stats_;
};

}  // namespace orbrail::sdl
