/*
 * Turns the scene into SDL draw calls, one pass per Render. Visible sprites and texts become
 * DrawItems, which are sorted back to front; the rolling marbles among them are shaded into one
 * atlas texture, and then the items are drawn in order from the atlas or from cached textures.
 * Pictures, texts and shaders stay in maps across frames, and pointers into those maps are handed
 * out, so an entry must not be erased while an item still uses it. SDL is called on the rendering
 * thread alone; the helper thread just writes marble pixels.
 */
#include "platform/sdl/sdl_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <thread>

#include <glm/gtc/quaternion.hpp>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/sdl/png_file.h"
#include "platform/sprite_renderer.h"
#include "platform/text_renderer.h"

namespace orbrail::sdl {

namespace {

constexpr int ATLAS = 2048;             // side of the per-frame marble texture, pixels
constexpr int MAX_PICTURE = 2048;       // largest picture texture side
constexpr std::size_t MAX_TEXTS = 512;  // text textures kept before the cache is cleared
constexpr int PARALLEL_MARBLES = 48;    // from this many marbles on, two threads shade

// Picture sizes are rounded up to one of these steps (longer side, pixels) so that a
// sprite that shrinks or grows does not draw a new picture every frame.
int SizeStep(int pixels) {
    // The steps must rise, since the first one large enough wins: 100 gives 128, and 128 stays
    // 128. A size past the last step gets MAX_PICTURE and is stretched when drawn.
    static constexpr std::array<int, 18> steps = {8,   12,  16,  24,  32,  48,   64,   96,   128,
                                                  192, 256, 384, 512, 768, 1024, 1280, 1536, 2048};
    for (int s : steps) {
        if (pixels <= s) return s;
    }
    return MAX_PICTURE;
}

bool LooksLikeFile(const std::string& name) {
    return name.find('.') != std::string::npos;
}

}  // namespace

// One thing to draw in this frame. Either sprite or text is set, not both, and they point at scene
// objects, so an item must not outlive the Render call that built it.
struct SdlRenderer::DrawItem {
    int order = 0;
    float z = 0;
    std::size_t seq = 0;
    const SpriteRenderer* sprite = nullptr;
    const TextRenderer* text = nullptr;
    glm::vec2 centre{0};  // screen pixels
    glm::vec2 pixels{0};  // drawn size, pixels (signed: negative flips)
    float angle = 0;      // degrees clockwise on screen
    glm::quat rotation{1, 0, 0, 0};
    const art::MarbleLook* look = nullptr;
    SDL_Rect cell{0, 0, 0, 0};  // where its shading lies in the atlas (w = 0: none)
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::shared_ptr<Fonts> fonts)
    : renderer_(renderer), fonts_(std::move(fonts)) {
    if (fonts_) {
        // Held weakly, so copies of the options do not keep the fonts alive; once the fonts are
        // gone the callback yields an empty image.
        std::weak_ptr<Fonts> weak = fonts_;
        options_.text = [weak](std::string_view text, int height) {
            auto f = weak.lock();
            return f ? f->Render(text, height) : art::Image{};
        };
    }
}

SdlRenderer::~SdlRenderer() {
    for (auto& [name, t] : pictures_)
        SDL_DestroyTexture(t.texture);
    for (auto& [key, t] : texts_)
        SDL_DestroyTexture(t.texture);
    // The atlas is made when marbles first come up, so it can still be null here.
    if (atlas_ != nullptr) SDL_DestroyTexture(atlas_);
}

// Rolling marbles read the option at each shading and need no reset. Cached pictures have it drawn
// in, so those are dropped here and Picture draws them again when next asked.
void SdlRenderer::SetSymbols(bool on) {
    if (on == options_.symbols) return;
    options_.symbols = on;
    // Still marble pictures (in the cannon's preview, items) carry the symbols too.
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->first.rfind("marble/", 0) == 0 || it->first.rfind("item/", 0) == 0) {
            SDL_DestroyTexture(it->second.texture);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Copies an image into a new static texture. An empty image or a failed creation gives a null
// texture, which the callers do not cache, so a later request tries again.
SdlRenderer::Texture SdlRenderer::Upload(const art::Image& image) {
    Texture t;
    if (image.Empty()) return t;
    t.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                  image.width, image.height);
    if (t.texture == nullptr) return t;
    SDL_UpdateTexture(t.texture, nullptr, image.rgba.data(), image.width * 4);
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    t.width = image.width;
    t.height = image.height;
    return t;
}

// Finds or makes the picture for a drawn size, keeping the proportions while the longer side goes
// up to a step. A 300 by 100 sprite has aspect 3, so it gets 384 by 128 and its key ends in
// "@384x128". The pointer survives later insertions, because map nodes do not move, but SetSymbols
// can end it.
const SdlRenderer::Texture* SdlRenderer::Picture(const std::string& name, int width, int height) {
    const int longer = SizeStep(std::max({width, height, 1}));
    const float aspect =
        static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
    int w = longer, h = longer;
    if (aspect >= 1.0f)
        h = std::max(1, static_cast<int>(std::lround(static_cast<float>(longer) / aspect)));
    else
        w = std::max(1, static_cast<int>(std::lround(static_cast<float>(longer) * aspect)));
    const std::string key = name + "@" + std::to_string(w) + "x" + std::to_string(h);
    if (auto it = pictures_.find(key); it != pictures_.end()) return &it->second;

    art::Image image = art::DrawPicture(name, w, h, options_);
    // The procedural art goes first, so a file is looked for only when the art has no such picture
    // and the name contains a dot.
    if (image.Empty() && LooksLikeFile(name)) {
        std::filesystem::path path(name);
        if (!path.is_absolute()) {
            if (auto found = Resources::Find(name)) path = *found;
        }
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            try {
                image = LoadPicture(path.string());
            } catch (const std::exception& e) {
                // A failed load leaves the image empty and so ends in the missing branch below.
                Debug::Log(e.what());
            }
        }
    }
    if (image.Empty()) {
        // The same sprite asks again every frame, so each name is logged once.
        if (std::find(missing_.begin(), missing_.end(), name) == missing_.end()) {
            missing_.push_back(name);
            Debug::Log("renderer: no picture named " + name);
        }
        return nullptr;
    }
    Texture t = Upload(image);
    if (t.texture == nullptr) return nullptr;
    return &pictures_.emplace(key, t).first->second;
}

// Texts are kept by their exact height, without steps. Text that keeps changing would grow the map
// without end, so a full map is emptied and the texts still in use are rendered anew. That ends
// earlier pointers, which is why Render uses each one before asking for the next.
const SdlRenderer::Texture* SdlRenderer::Text(const std::string& text, int pixelHeight) {
    if (!fonts_ || text.empty() || pixelHeight <= 0) return nullptr;
    const auto key = std::make_pair(text, pixelHeight);
    if (auto it = texts_.find(key); it != texts_.end()) return &it->second;
    if (texts_.size() >= MAX_TEXTS) {
        for (auto& [k, t] : texts_)
            SDL_DestroyTexture(t.texture);
        texts_.clear();
    }
    Texture t = Upload(fonts_->Render(text, pixelHeight));
    if (t.texture == nullptr) return nullptr;
    return &texts_.emplace(key, t).first->second;
}

// Makes the shader for a size on first use. This can insert into the map, so it must not run while
// the shading threads read it.
const art::MarbleShader& SdlRenderer::Shader(int size) {
    auto& slot = shaders_[size];
    if (!slot) slot = std::make_unique<art::MarbleShader>(size);
    return *slot;
}

void SdlRenderer::EnsureAtlas() {
    if (atlas_ != nullptr) return;
    // Streaming access is what allows the lock in ShadeMarbles. If creation fails, atlas_ stays
    // null, marbles use still pictures and the next frame tries again.
    atlas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                               ATLAS, ATLAS);
    if (atlas_ == nullptr) return;
    SDL_SetTextureBlendMode(atlas_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(atlas_, SDL_ScaleModeLinear);
}

// Gives rolling marbles a cell in the atlas and shades them there. The local list points into
// `items`, which must already be sorted and must not grow meanwhile.
void SdlRenderer::ShadeMarbles(std::vector<DrawItem>& items) {
    std::vector<DrawItem*> marbles;
    for (DrawItem& item : items) {
        if (item.look != nullptr) marbles.push_back(&item);
    }
    if (marbles.empty()) return;
    EnsureAtlas();
    if (atlas_ == nullptr) return;
    // Pack the marbles in rows; a marble that no longer fits keeps its still picture.
    int x = 0, y = 0, row = 0;
    for (DrawItem* m : marbles) {
        // The cell is a square of the longer drawn side; a marble drawn at 400 pixels is shaded at
        // 256 and stretched.
        const int size = std::clamp(
            static_cast<int>(std::lround(std::max(std::abs(m->pixels.x), std::abs(m->pixels.y)))),
            2, 256);
        // The next row starts below the tallest cell of this one, and the spare pixel keeps
        // neighbours apart under linear filtering. With marbles of 60 pixels, x runs 0, 61, up to
        // 1952; the 34th would end at 2073, so it goes to x 0, y 61.
        if (x + size > ATLAS) {
            x = 0;
            y += row + 1;
            row = 0;
        }
        // Packing ends here even if a smaller marble follows. The list is in drawing order, so
        // those drawn last go without a cell.
        if (y + size > ATLAS) break;
        m->cell = SDL_Rect{x, y, size, size};
        x += size + 1;
        row = std::max(row, size);
        Shader(size);  // made here, on this thread, before the workers read the map
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(atlas_, nullptr, &pixels, &pitch) != 0) {
        // Nothing can be shaded without the lock; a width of 0 sends the marbles back to their
        // still pictures.
        for (DrawItem* m : marbles)
            m->cell.w = 0;
        return;
    }
    auto* base = static_cast<std::uint8_t*>(pixels);
    // Two threads may run this at once: their cells do not overlap, and at() looks a shader up
    // without ever adding one.
    const auto shade = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            DrawItem* m = marbles[i];
            if (m->cell.w == 0) continue;
            const art::MarbleShader& shader = *shaders_.at(m->cell.w);
            shader.Shade(*m->look, glm::mat3_cast(m->rotation), options_.symbols,
                         base + static_cast<std::ptrdiff_t>(m->cell.y) * pitch + m->cell.x * 4,
                         pitch);
        }
    };
    if (marbles.size() >= PARALLEL_MARBLES) {
        // With 49 marbles this thread shades 24 and the helper 25. The join has to come before the
        // unlock, after which the pixel pointer is no longer valid.
        const std::size_t half = marbles.size() / 2;
        std::thread helper(shade, half, marbles.size());
        shade(0, half);
        helper.join();
    } else {
        shade(0, marbles.size());
    }
    SDL_UnlockTexture(atlas_);
    stats_.marbles = static_cast<int>(marbles.size());
}

void SdlRenderer::Render(Engine& engine) {
    stats_ = Stats{0, 0, 0, stats_.frames + 1};
    Camera& camera = Camera::main();
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    // Follows a changed output size before the scale and screen positions are taken from the
    // camera.
    if (outW > 0 && outH > 0 && (camera.viewport().x != outW || camera.viewport().y != outH)) {
        camera.SetViewport(outW, outH);
    }
    const float ppu = camera.pixelsPerUnit();

    std::vector<DrawItem> items;
    std::size_t seq = 0;
    for (SpriteRenderer* s : engine.FindObjectsOfType<SpriteRenderer>()) {
        ++seq;
        if (!s->visible || !s->enabled || s->sprite.empty() || s->color.a <= 0.0f) continue;
        const Node* node = s->node();
        DrawItem item;
        item.order = s->sortingOrder;
        const glm::vec3 p = node->position();
        item.z = p.z;
        item.seq = seq;
        item.sprite = s;
        const glm::vec3 scale = node->lossyScale();
        item.pixels = glm::vec2(s->size.x * scale.x, s->size.y * scale.y) * ppu;
        if (std::abs(item.pixels.x) < 0.5f || std::abs(item.pixels.y) < 0.5f) continue;
        item.centre = camera.WorldToScreen(p);
        item.rotation = node->rotation();
        // The turned x axis gives the angle seen on screen. A quarter turn counterclockwise makes
        // it (0, 1), so atan2 gives 90 and the angle is -90, as SDL counts clockwise.
        const glm::vec3 right = item.rotation * glm::vec3(1, 0, 0);
        item.angle = -glm::degrees(std::atan2(right.y, right.x));
        auto look = looks_.find(s->sprite);
        if (look == looks_.end()) {
            if (auto found = art::RollingMarbleLook(s->sprite)) {
                look = looks_.emplace(s->sprite, *found).first;
            }
        }
        // Map nodes stay put, so this pointer holds while further looks are added.
        if (look != looks_.end()) item.look = &look->second;
        items.push_back(item);
    }
    for (TextRenderer* t : engine.FindObjectsOfType<TextRenderer>()) {
        ++seq;
        if (!t->visible || !t->enabled || t->text.empty() || t->color.a <= 0.0f) continue;
        DrawItem item;
        item.order = t->sortingOrder;
        const glm::vec3 p = t->node()->position();
        item.z = p.z;
        item.seq = seq;
        item.text = t;
        item.centre = camera.WorldToScreen(p);
        // Only the height is known here; the width comes from the rendered texture.
        item.pixels = glm::vec2(0, t->fontSize * std::abs(t->node()->lossyScale().y) * ppu);
        items.push_back(item);
    }
    // Lower order first, then larger z, then scene order. The unique seq settles ties, so equal
    // sprites do not swap places between frames.
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        return a.seq < b.seq;
    });
    ShadeMarbles(items);

    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const Camera::Rect box = camera.Letterbox();
    const SDL_Rect clip{static_cast<int>(std::lround(box.x)), static_cast<int>(std::lround(box.y)),
                        static_cast<int>(std::lround(box.width)),
                        static_cast<int>(std::lround(box.height))};
    // The whole output is black by now; this fills the letterbox, and the clip then keeps sprites
    // off the bars.
    SDL_SetRenderDrawColor(renderer_, 24, 26, 34, 255);
    SDL_RenderFillRect(renderer_, &clip);
    SDL_RenderSetClipRect(renderer_, &clip);

    for (const DrawItem& item : items) {
        SDL_Texture* texture = nullptr;
        const SDL_Rect* source = nullptr;
        glm::vec2 size = glm::abs(item.pixels);
        glm::vec4 color;
        if (item.sprite != nullptr) {
            color = item.sprite->color;
            if (item.look != nullptr && item.cell.w > 0) {
                texture = atlas_;
                source = &item.cell;
            } else {
                const Texture* t = Picture(item.sprite->sprite, static_cast<int>(std::ceil(size.x)),
                                           static_cast<int>(std::ceil(size.y)));
                if (t == nullptr) continue;
                texture = t->texture;
            }
            ++stats_.sprites;
        } else {
            color = item.text->color;
            const int height = static_cast<int>(std::lround(item.pixels.y));
            const Texture* t = Text(item.text->text, height);
            if (t == nullptr) continue;
            texture = t->texture;
            // Scales the texture evenly to the wanted height: 120 by 40 at height 32 is drawn 96
            // by 32.
            size = glm::vec2(t->width, t->height) *
                   (static_cast<float>(height) / static_cast<float>(std::max(1, t->height)));
            ++stats_.texts;
        }
        glm::vec2 topLeft = item.centre - size * 0.5f;
        if (item.text != nullptr) {
            if (item.text->alignment == TextRenderer::Alignment::Left) topLeft.x = item.centre.x;
            if (item.text->alignment == TextRenderer::Alignment::Right)
                topLeft.x = item.centre.x - size.x;
        }
        // Clamps first, as a value outside 0 to 1 would not fit a byte, then rounds: 0.5 gives
        // 128.
        const auto channel = [](float v) {
            return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        };
        // Colour and alpha stay set on a texture, and items share textures, so both are set before
        // every draw.
        SDL_SetTextureColorMod(texture, channel(color.r), channel(color.g), channel(color.b));
        SDL_SetTextureAlphaMod(texture, channel(color.a));
        const SDL_FRect dest{topLeft.x, topLeft.y, size.x, size.y};
        const int flip = (item.pixels.x < 0 ? SDL_FLIP_HORIZONTAL : 0) |
                         (item.pixels.y < 0 ? SDL_FLIP_VERTICAL : 0);
        // Rolling marbles carry their turn in the shading; turning the picture as well would
        // swing the light round with it.
        const float angle = (item.look != nullptr && item.cell.w > 0) ? 0.0f : item.angle;
        // Upright pictures take the plain copy; the other call turns about the middle of dest,
        // since its centre is null.
        if (std::abs(angle) < 0.01f && flip == 0) {
            SDL_RenderCopyF(renderer_, texture, source, &dest);
        } else {
            SDL_RenderCopyExF(renderer_, texture, source, &dest, angle, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace orbrail::sdl
