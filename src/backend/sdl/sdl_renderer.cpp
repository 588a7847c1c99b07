#include "backend/sdl/sdl_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>

#include <glm/gtc/quaternion.hpp>

#include "backend/sdl/png_file.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "platform/log.h"

namespace orbrail::sdl {

namespace {

constexpr int ATLAS = 2048;             // side of the per-frame marble texture, pixels
constexpr int MAX_PICTURE = 2048;       // largest picture texture side
constexpr std::size_t MAX_TEXTS = 512;  // text textures kept before the cache is cleared
constexpr int TILE = 128;
// Turned copies of small pictures (marble-sized: ice covers, the pusher, not the cannon):
// one per 2 degrees, at most MAX_TURNED_BYTES of them kept.
constexpr int TURN_STEPS = 180;
constexpr std::size_t MAX_TURNED_BYTES = 8u << 20;
constexpr int MAX_TURNED_PICTURE = 64;
constexpr float REUSE_COS = 0.99976f;  // cos 1.25 degrees: quaternions turn at half the angle
constexpr float EARLY_COS = 0.99994f;  // cos 0.625 degrees: half of that turn
                                       // pictures larger than one tile are tiled

// Picture sizes are rounded up to one of these steps (longer side, pixels) so that a
// sprite that shrinks or grows does not draw a new picture every frame.
int SizeStep(int pixels) {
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

// One sprite or text of the frame. Gather fills the place and order, ShadeMarbles the
// shading of a rolling marble, Resolve what is drawn (texture, tint, a text's size and
// aligned centre); both drawing paths then only draw.
struct SdlRenderer::DrawItem {
    int order = 0;
    float z = 0;
    std::size_t seq = 0;
    const SpriteRenderer* sprite = nullptr;  // one of sprite and text is set
    const TextRenderer* text = nullptr;
    glm::vec2 centre{0};  // screen pixels
    glm::vec2 pixels{0};  // drawn size, pixels (signed: negative flips)
    float angle = 0;      // degrees clockwise on screen
    glm::quat rotation{1, 0, 0, 0};
    const art::MarbleLook* look = nullptr;  // set for a rolling sprite whose picture has one
    SDL_Rect cell{0, 0, 0, 0};              // where its shading lies in the atlas (w = 0: none)
    const std::uint8_t* shaded = nullptr;   // its shading (cell.w square, packed rows)
    const Texture* texture = nullptr;       // the picture or text, when not shaded
    std::uint64_t version = 0;              // of the shading
    glm::vec4 tint{1};

    // Drawn from this frame's shading rather than from a picture.
    bool Rolled() const { return look != nullptr && cell.w > 0; }
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::shared_ptr<Fonts> fonts, SDL_Surface* target)
    : renderer_(renderer), fonts_(std::move(fonts)), target_(target) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        compositing_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    if (fonts_) {
        std::weak_ptr<Fonts> weak = fonts_;
        // Pictures are drawn on several threads at once, and SDL_ttf is not made for that.
        auto lock = std::make_shared<std::mutex>();
        options_.text = [weak, lock](std::string_view text, int height) {
            const std::lock_guard guard(*lock);
            auto f = weak.lock();
            return f ? f->Render(text, height) : art::Image{};
        };
    }
}

void SdlRenderer::Destroy(Texture& t) {
    if (t.texture != nullptr) SDL_DestroyTexture(t.texture);
    for (Tile& tile : t.tiles)
        SDL_DestroyTexture(tile.texture);
    t = Texture{};
}

SdlRenderer::~SdlRenderer() {
    for (auto& [name, t] : pictures_)
        Destroy(t);
    for (auto& [key, t] : texts_)
        Destroy(t);
    if (atlas_ != nullptr) SDL_DestroyTexture(atlas_);
    if (frame_ != nullptr) SDL_DestroyTexture(frame_);
}

void SdlRenderer::SetSymbols(bool on) {
    if (on == options_.symbols) return;
    options_.symbols = on;
    // Still pictures that show the symbols are drawn anew.
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (art::PictureShowsSymbols(it->first.substr(0, it->first.rfind('@')))) {
            Destroy(it->second);
            it = pictures_.erase(it);
            ++picturesChanged_;
        } else {
            ++it;
        }
    }
}

SdlRenderer::Texture SdlRenderer::Upload(const art::Image& image) {
    Texture t;
    if (image.Empty()) return t;
    const auto make = [this, &image](int x, int y, int w, int h) {
        SDL_Texture* texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        if (texture == nullptr) return texture;
        SDL_UpdateTexture(texture, nullptr, image.Pixel(x, y), image.width * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        return texture;
    };
    t.width = image.width;
    t.height = image.height;
    if (image.width <= TILE * 2 && image.height <= TILE * 2) {
        t.texture = make(0, 0, image.width, image.height);
        if (t.texture == nullptr) t = Texture{};
        return t;
    }
    for (int y = 0; y < image.height; y += TILE) {
        for (int x = 0; x < image.width; x += TILE) {
            Tile tile{
                nullptr, x, y, std::min(TILE, image.width - x), std::min(TILE, image.height - y),
                true};
            bool empty = true;
            for (int row = 0; row < tile.height; ++row) {
                const std::uint8_t* p = image.Pixel(x, y + row);
                for (int col = 0; col < tile.width; ++col, p += 4) {
                    empty = empty && p[3] == 0;
                    tile.opaque = tile.opaque && p[3] == 255;
                }
            }
            if (empty) continue;
            tile.texture = make(x, y, tile.width, tile.height);
            if (tile.texture == nullptr) {
                Destroy(t);
                return t;
            }
            t.tiles.push_back(tile);
        }
    }
    return t;
}

SdlRenderer::PictureSize SdlRenderer::SizeOf(int width, int height) {
    // Large pictures (backgrounds, the track) are drawn at their exact size: they seldom
    // change size, and shown unscaled they are copied rather than resampled.
    PictureSize size;
    size.longer = std::max(width, height) > 256 ? std::max(width, height)
                                                : SizeStep(std::max({width, height, 1}));
    const float aspect =
        static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
    size.width = size.height = size.longer;
    if (aspect >= 1.0f)
        size.height =
            std::max(1, static_cast<int>(std::lround(static_cast<float>(size.longer) / aspect)));
    else
        size.width =
            std::max(1, static_cast<int>(std::lround(static_cast<float>(size.longer) * aspect)));
    return size;
}

const std::string& SdlRenderer::KeyOf(const std::string& name, const PictureSize& size) {
    char digits[32];
    std::string& key = keyScratch_;
    key.assign(name);
    key += '@';
    key.append(digits, std::to_chars(digits, digits + sizeof digits, size.width).ptr);
    key += 'x';
    key.append(digits, std::to_chars(digits, digits + sizeof digits, size.height).ptr);
    return key;
}

void SdlRenderer::DrawMissingPictures(const std::vector<DrawItem>& items) {
    struct Job {
        const std::string* name;
        PictureSize size;
        art::Image image;
    };
    std::vector<Job> jobs;
    bool newLevelPicture = false;
    for (const DrawItem& item : items) {
        if (item.sprite == nullptr || item.Rolled()) continue;
        // What this frame shows is marked before anything is dropped below.
        if (const Texture* known = Known(item)) {
            known->shown = stats_.frames;
            continue;
        }
        const std::string& name = item.sprite->sprite;
        const PictureSize size = SizeOf(static_cast<int>(std::ceil(std::abs(item.pixels.x))),
                                        static_cast<int>(std::ceil(std::abs(item.pixels.y))));
        if (auto it = pictures_.find(KeyOf(name, size)); it != pictures_.end()) {
            it->second.shown = stats_.frames;
            continue;
        }
        if (LooksLikeFile(name)) continue;
        if (std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) {
                return *j.name == name && j.size.width == size.width &&
                       j.size.height == size.height;
            }))
            continue;
        if (size.longer > 256 && PictureCache::Keeps(name)) newLevelPicture = true;
        jobs.push_back({&name, size, {}});
    }
    // A new level's background or track: the last level's, no longer shown, are freed
    // before the new ones are drawn, so a level change never holds both.
    if (newLevelPicture) DropUnshownLevelPictures();
    // A lone picture is drawn where it is needed.
    if (jobs.size() < 2) return;
    workers_.Run(static_cast<int>(jobs.size()), [&](int i) {
        Job& job = jobs[static_cast<std::size_t>(i)];
        job.image = DrawPicture(*job.name, job.size);
    });
    for (Job& job : jobs) {
        if (!job.image.Empty()) Keep(*job.name, job.size, std::move(job.image));
    }
}

const SdlRenderer::Texture* SdlRenderer::Picture(const std::string& name, int width, int height) {
    const PictureSize size = SizeOf(width, height);
    if (auto it = pictures_.find(KeyOf(name, size)); it != pictures_.end()) return &it->second;

    art::Image image = DrawPicture(name, size);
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
                Debug::Warning(e.what());
            }
        }
    }
    if (image.Empty()) {
        if (std::find(missing_.begin(), missing_.end(), name) == missing_.end()) {
            missing_.push_back(name);
            Debug::Warning("renderer: no picture named " + name);
        }
        return nullptr;
    }
    return Keep(name, size, std::move(image));
}

art::Image SdlRenderer::DrawPicture(const std::string& name, const PictureSize& size) const {
    const bool keeps = kept_ && PictureCache::Keeps(name);
    if (keeps) {
        if (std::optional<art::Image> image = kept_->Load(name, size.width, size.height))
            return std::move(*image);
    }
    // A flat picture is drawn as one row, which stands for all of them (see MakeTexture).
    const int rows = art::PictureIsFlat(name) ? 1 : size.height;
    art::Image image = art::DrawPicture(name, size.width, rows, options_);
    if (keeps) kept_->Store(name, image);
    return image;
}

const SdlRenderer::Texture* SdlRenderer::Keep(const std::string& name, const PictureSize& size,
                                              art::Image image) {
    const bool flat = art::PictureIsFlat(name) && image.height == 1;
    std::optional<Texture> made = MakeTexture(std::move(image), flat ? size.height : 0);
    if (!made) return nullptr;
    Texture t = std::move(*made);
    ++stats_.picturesKept;
    // Its older large sizes of the same shape that this frame does not show go once the
    // frame is drawn.
    if (size.longer > 256) resized_.push_back({name, size.width, size.height});
    return &pictures_.emplace(KeyOf(name, size), std::move(t)).first->second;
}

void SdlRenderer::DropUnshownLevelPictures() {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        const std::string_view name = std::string_view(it->first).substr(0, it->first.rfind('@'));
        if (it->second.shown != stats_.frames &&
            std::max(it->second.width, it->second.height) > 256 && PictureCache::Keeps(name)) {
            Destroy(it->second);
            it = pictures_.erase(it);
            ++picturesChanged_;
        } else {
            ++it;
        }
    }
}

void SdlRenderer::DropUnshownSizes() {
    // A large picture at a new exact size (the window was resized) replaces the old sizes
    // of its shape, which would otherwise pile up while a window edge is dragged. Only of
    // its shape, and only those the frame did not show: one name may show large in two
    // shapes at once (the panel of a dialog and of the advert banner, the dimming behind a
    // dialog and its rows), and dropping one while the frame still drew from it left an
    // item pointing at a dropped picture and drew both anew every frame.
    const auto shape = [](int w, int h) {
        return static_cast<float>(std::max(w, 1)) / static_cast<float>(std::max(h, 1));
    };
    for (const Resized& kept : resized_) {
        const std::string prefix = kept.name + "@";
        const float aspect = shape(kept.width, kept.height);
        for (auto it = pictures_.lower_bound(prefix);
             it != pictures_.end() && it->first.compare(0, prefix.size(), prefix) == 0;) {
            if (std::max(it->second.width, it->second.height) > 256 &&
                it->second.shown != stats_.frames &&
                std::abs(shape(it->second.width, it->second.height) / aspect - 1.0f) < 0.03f) {
                Destroy(it->second);
                it = pictures_.erase(it);
                ++picturesChanged_;
            } else {
                ++it;
            }
        }
    }
    resized_.clear();
}

std::optional<SdlRenderer::Texture> SdlRenderer::MakeTexture(art::Image image, int rows) {
    Texture t;
    const bool oneRow = rows > 1 && image.height == 1;
    const int height = oneRow ? rows : image.height;
    if (compositing_) {
        // The CPU compositor blends from the image itself; a flat picture's one row is read
        // for every row.
        t.width = image.width;
        t.height = height;
        t.image = std::move(image);
        t.rowRepeats = oneRow;
        t.id = ++nextId_;
        return t;
    }
    if (oneRow) {
        // A texture holds every row: the picture is whole only while it is uploaded.
        art::Image whole(image.width, height);
        for (int y = 0; y < height; ++y)
            std::memcpy(whole.Pixel(0, y), image.rgba.data(), image.rgba.size());
        image = std::move(whole);
    }
    t = Upload(image);
    t.id = ++nextId_;
    if (t.texture == nullptr && t.tiles.empty()) return std::nullopt;
    return t;
}

const SdlRenderer::Texture* SdlRenderer::Text(const std::string& text, int pixelHeight) {
    if (!fonts_ || text.empty() || pixelHeight <= 0) return nullptr;
    if (auto it = texts_.find(std::make_pair(std::string_view(text), pixelHeight));
        it != texts_.end())
        return &it->second;
    if (texts_.size() >= MAX_TEXTS) {
        for (auto& [k, t] : texts_)
            Destroy(t);
        texts_.clear();
    }
    art::Image image = fonts_->Render(text, pixelHeight);
    if (image.Empty()) return nullptr;
    std::optional<Texture> made = MakeTexture(std::move(image), 0);
    if (!made) return nullptr;
    Texture t = std::move(*made);
    return &texts_.emplace(std::make_pair(text, pixelHeight), std::move(t)).first->second;
}

const art::MarbleShader& SdlRenderer::Shader(int size) {
    auto& slot = shaders_[size];
    if (!slot) slot = std::make_unique<art::MarbleShader>(size);
    return *slot;
}

void SdlRenderer::EnsureAtlas() {
    if (atlas_ != nullptr) return;
    atlas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                               ATLAS, ATLAS);
    if (atlas_ == nullptr) return;
    SDL_SetTextureBlendMode(atlas_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(atlas_, SDL_ScaleModeLinear);
}

void SdlRenderer::ShadeMarbles(std::vector<DrawItem>& items) {
    // The frame's lists live in members, so a frame allocates none once they have grown.
    std::vector<DrawItem*>& marbles = marbles_;
    marbles.clear();
    for (DrawItem& item : items) {
        if (item.look != nullptr) marbles.push_back(&item);
    }
    if (marbles.empty()) return;
    // The CPU compositor reads each shading where it lies; only SDL's drawing calls need
    // them gathered into one texture.
    if (!compositing_) {
        EnsureAtlas();
        if (atlas_ == nullptr) return;
    }
    // Pack the marbles in rows; a marble that no longer fits keeps its still picture.
    int x = 0, y = 0, row = 0;
    for (DrawItem* m : marbles) {
        const int size = std::clamp(
            static_cast<int>(std::lround(std::max(std::abs(m->pixels.x), std::abs(m->pixels.y)))),
            2, 256);
        if (x + size > ATLAS) {
            x = 0;
            y += row + 1;
            row = 0;
        }
        if (y + size > ATLAS) break;
        m->cell = SDL_Rect{x, y, size, size};
        x += size + 1;
        row = std::max(row, size);
        Shader(size);  // made here, on this thread, before the workers read the map
    }
    void* pixels = nullptr;
    int pitch = ATLAS * 4;
    // Only the rows in use are locked: a GPU renderer uploads what is locked.
    const SDL_Rect used{0, 0, ATLAS, std::min(ATLAS, y + row + 1)};
    if (!compositing_ && SDL_LockTexture(atlas_, &used, &pixels, &pitch) != 0) {
        for (DrawItem* m : marbles)
            m->cell.w = 0;
        return;
    }
    auto* base = static_cast<std::uint8_t*>(pixels);
    // A marble that has turned less than 2.5 degrees since it was last shaded keeps those
    // pixels: chains roll about a degree a frame, so most marbles are shaded every other
    // frame or less, and a fast one every frame.
    auto& work = work_;
    auto& placed = placed_;
    auto& early = early_;  // fresh, but past half the turn
    work.clear();
    placed.clear();
    early.clear();
    for (DrawItem* m : marbles) {
        if (m->cell.w == 0) continue;
        Shaded& entry = shaded_[m->sprite];
        entry.frame = stats_.frames;
        const float dot = std::abs(glm::dot(entry.rotation, m->rotation));
        const bool fresh = entry.size == m->cell.w && entry.look == m->look &&
                           entry.symbols == options_.symbols && dot >= REUSE_COS;
        if (!fresh) {
            work.emplace_back(m, &entry);
        } else if (dot < EARLY_COS) {
            early.emplace_back(m, &entry);
        }
        placed.emplace_back(m, &entry);
    }
    // A chain turns all its marbles alike, so they would all come due on the same frame and
    // none on the next: marbles past half the turn are shaded early while this frame has
    // fewer than half of them due, which spreads the work evenly over frames.
    const std::size_t even = (placed.size() + 1) / 2;
    for (std::size_t i = 0; i < early.size() && work.size() < even; ++i)
        work.push_back(early[i]);
    for (auto [m, entry] : work) {
        entry->size = m->cell.w;
        entry->look = m->look;
        entry->symbols = options_.symbols;
        entry->rotation = m->rotation;
        entry->version = ++nextId_;
        entry->pixels.resize(static_cast<std::size_t>(entry->size) * entry->size * 4);
    }
    const auto shade = [&](int i) {
        auto [m, entry] = work[static_cast<std::size_t>(i)];
        shaders_.at(entry->size)
            ->Shade(*m->look, glm::mat3_cast(m->rotation), options_.symbols, entry->pixels.data(),
                    entry->size * 4);
    };
    // A few marbles are shaded here: waking the helpers would cost more than it saves.
    long toShade = 0;
    for (auto [m, entry] : work)
        toShade += static_cast<long>(entry->size) * entry->size;
    if (toShade >= Compositor::PARALLEL_PIXELS / 4) {
        workers_.Run(static_cast<int>(work.size()), shade);
    } else {
        for (int i = 0; i < static_cast<int>(work.size()); ++i)
            shade(i);
    }
    for (auto [m, entry] : placed) {
        m->shaded = entry->pixels.data();
        m->version = entry->version;
        // The CPU compositor reads the shading where it is; only a GPU atlas needs a copy.
        if (compositing_) continue;
        const std::size_t rowBytes = static_cast<std::size_t>(entry->size) * 4;
        for (int line = 0; line < entry->size; ++line) {
            std::memcpy(
                base + static_cast<std::ptrdiff_t>(m->cell.y + line) * pitch + m->cell.x * 4,
                entry->pixels.data() + static_cast<std::size_t>(line) * rowBytes, rowBytes);
        }
    }
    stats_.shaded = static_cast<int>(work.size());
    for (auto it = shaded_.begin(); it != shaded_.end();) {
        it = it->second.frame == stats_.frames ? std::next(it) : shaded_.erase(it);
    }
    if (!compositing_) SDL_UnlockTexture(atlas_);
    stats_.marbles = static_cast<int>(marbles.size());
}

SDL_Surface* SdlRenderer::DirectTarget() const {
    SDL_Surface* surface = target_;
    if (surface == nullptr) {
        if (SDL_Window* window = SDL_RenderGetWindow(renderer_))
            surface = SDL_GetWindowSurface(window);
    }
    if (surface == nullptr || surface->format == nullptr || surface->pitch % 4 != 0) return nullptr;
    const Uint32 f = surface->format->format;
    const bool known = f == SDL_PIXELFORMAT_RGBA32 || f == SDL_PIXELFORMAT_RGB888 ||
                       f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_XBGR8888;
    return known ? surface : nullptr;
}

const SdlRenderer::Texture* SdlRenderer::Known(const DrawItem& item) const {
    const auto it = resolved_.find(item.sprite);
    if (it == resolved_.end()) return nullptr;
    const Resolved& r = it->second;
    const bool same = r.changes == picturesChanged_ &&
                      r.width == static_cast<int>(std::ceil(std::abs(item.pixels.x))) &&
                      r.height == static_cast<int>(std::ceil(std::abs(item.pixels.y))) &&
                      r.name == item.sprite->sprite;
    return same ? r.texture : nullptr;
}

bool SdlRenderer::Resolve(DrawItem& item) {
    if (item.sprite != nullptr) {
        item.tint = item.sprite->color;
        if (item.Rolled()) {
            item.angle = 0.0f;  // the turn is in the shading
        } else if (const Texture* known = Known(item)) {
            item.texture = known;
            known->shown = stats_.frames;
        } else {
            const int w = static_cast<int>(std::ceil(std::abs(item.pixels.x)));
            const int h = static_cast<int>(std::ceil(std::abs(item.pixels.y)));
            item.texture = Picture(item.sprite->sprite, w, h);
            if (item.texture == nullptr) return false;
            item.texture->shown = stats_.frames;
            resolved_[item.sprite] = {item.sprite->sprite, w, h, picturesChanged_, item.texture};
        }
        ++stats_.sprites;
        return true;
    }
    const int height = static_cast<int>(std::lround(item.pixels.y));
    item.texture = Text(item.text->text, height);
    if (item.texture == nullptr) return false;
    item.tint = item.text->color;
    item.pixels =
        glm::vec2(item.texture->width, item.texture->height) *
        (static_cast<float>(height) / static_cast<float>(std::max(1, item.texture->height)));
    item.angle = 0.0f;
    // The node's x is the text's left edge, middle or right edge.
    if (item.text->alignment == TextRenderer::Alignment::Left)
        item.centre.x += item.pixels.x * 0.5f;
    if (item.text->alignment == TextRenderer::Alignment::Right)
        item.centre.x -= item.pixels.x * 0.5f;
    ++stats_.texts;
    return true;
}

void SdlRenderer::Composite(const std::vector<DrawItem>& items, int outW, int outH) {
    // Straight into the surface the software renderer draws on, when it has a layout the
    // compositor writes: the frame is then not copied once more.
    SDL_Surface* direct = DirectTarget();
    if (direct != nullptr && (direct->w != outW || direct->h != outH)) direct = nullptr;
    const bool bgra = direct != nullptr ? direct->format->format != SDL_PIXELFORMAT_RGBA32 &&
                                              direct->format->format != SDL_PIXELFORMAT_XBGR8888
                                        : false;
    if (compositor_.Width() != outW || compositor_.Height() != outH ||
        (direct != nullptr) != direct_ || (direct != nullptr && compositor_.Bgra() != bgra)) {
        if (frame_ != nullptr) SDL_DestroyTexture(frame_);
        frame_ = nullptr;
        direct_ = direct != nullptr;
        if (direct_) {
            compositor_.Resize(outW, outH, bgra);
        } else {
            // The frame texture has the window surface's own layout when it is a 32-bit one,
            // so copying it to the window is a plain copy, not a conversion per pixel.
            Uint32 format = SDL_PIXELFORMAT_RGBA32;
            if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) {
                const Uint32 w = SDL_GetWindowPixelFormat(window);
                if (w == SDL_PIXELFORMAT_RGB888 || w == SDL_PIXELFORMAT_ARGB8888) format = w;
            }
            compositor_.Resize(outW, outH, format != SDL_PIXELFORMAT_RGBA32);
            frame_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, outW, outH);
        }
    }
    // Before the frame's ops point into them: past the limit the turned copies start anew.
    if (turnedBytes_ >= MAX_TURNED_BYTES) {
        turned_.clear();
        turnedBytes_ = 0;
    }
    const SDL_Rect box = LetterboxRect();
    compositor_.Begin(box.x, box.y, box.w, box.h, BACKDROP);
    for (const DrawItem& item : items) {
        Compositor::Op op;
        op.centre = item.centre;
        op.size = item.pixels;
        op.angle = item.angle;
        op.tint = item.tint;
        if (item.Rolled()) {
            op.source = {item.shaded, item.cell.w, item.cell.h, item.cell.w * 4};
            op.version = item.version;
        } else if (const TurnedPicture* turned = Turned(item)) {
            const Compositor::Turned& t = turned->turned;
            op.source = {t.rgba.data(), t.width, t.height, t.width * 4};
            op.size = glm::vec2(t.width, t.height);
            op.angle = 0.0f;
            op.version = turned->id;
        } else {
            op.source = SourceOf(*item.texture);
            op.version = item.texture->id;
        }
        compositor_.Add(op);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    const auto compositeStart = std::chrono::steady_clock::now();
    const auto timed = [&] {
        stats_.compositeMs = std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - compositeStart)
                                 .count();
    };
    const auto whole = [&] {
        changedAll_ = true;
        stats_.changedPixels = static_cast<long>(outW) * outH;
    };
    if (direct_) {
        // Whatever the renderer still has queued lands first, then the frame over it. The
        // surface keeps the last frame, so only what changed is drawn again.
        SDL_RenderFlush(renderer_);
        if (SDL_LockSurface(direct) == 0) {
            compositor_.Finish(static_cast<std::uint32_t*>(direct->pixels), direct->pitch / 4);
            SDL_UnlockSurface(direct);
            timed();
            for (const Compositor::Rect& r : compositor_.Changed()) {
                changed_.push_back(SDL_Rect{r.x, r.y, r.width, r.height});
                stats_.changedPixels += static_cast<long>(r.width) * r.height;
            }
            // Past a few hundred rectangles the whole frame is shown at once.
            if (changed_.size() > 512) changedAll_ = true;
            return;
        }
    }
    whole();
    if (frame_ == nullptr) {
        compositor_.Finish(nullptr, 0, false);
        timed();
        return;
    }
    // Drawn straight into the locked frame texture when its rows are packed (a locked
    // texture does not keep the last frame).
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frame_, nullptr, &locked, &pitch) == 0) {
        if (pitch % 4 == 0) {
            compositor_.Finish(static_cast<std::uint32_t*>(locked), pitch / 4, false);
        } else {
            compositor_.Finish(nullptr, 0, false);
            for (int y = 0; y < outH; ++y) {
                std::memcpy(
                    static_cast<std::uint8_t*>(locked) + static_cast<std::ptrdiff_t>(y) * pitch,
                    compositor_.Pixels() + static_cast<std::size_t>(y) * outW,
                    static_cast<std::size_t>(outW) * 4);
            }
        }
        SDL_UnlockTexture(frame_);
    } else {
        compositor_.Finish(nullptr, 0, false);
        SDL_UpdateTexture(frame_, nullptr, compositor_.Pixels(), outW * 4);
    }
    timed();
    SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
}

const SdlRenderer::TurnedPicture* SdlRenderer::Turned(const DrawItem& item) {
    const Texture* picture = item.texture;
    if (picture == nullptr || std::abs(item.angle) < 0.01f || picture->image.Empty() ||
        picture->width > MAX_TURNED_PICTURE || picture->height > MAX_TURNED_PICTURE)
        return nullptr;
    // Shown at the picture's own size, as the compositor would copy it were it not turned.
    const glm::vec2 extent = glm::abs(item.pixels);
    const glm::vec2 own(picture->width, picture->height);
    if (std::abs(extent.x - own.x) > std::max(1.5f, 0.04f * extent.x) ||
        std::abs(extent.y - own.y) > std::max(1.5f, 0.04f * extent.y))
        return nullptr;
    const float turns = item.angle / 360.0f;
    int step = static_cast<int>(std::lround((turns - std::floor(turns)) * TURN_STEPS));
    step %= TURN_STEPS;
    const int flips = (item.pixels.x < 0 ? 1 : 0) | (item.pixels.y < 0 ? 2 : 0);
    const auto key = std::make_tuple(picture->id, flips, step);
    if (auto it = turned_.find(key); it != turned_.end()) return &it->second;
    const glm::vec2 size(item.pixels.x < 0 ? -own.x : own.x, item.pixels.y < 0 ? -own.y : own.y);
    TurnedPicture made{Compositor::Turn(SourceOf(*picture), size,
                                        static_cast<float>(step) * (360.0f / TURN_STEPS)),
                       ++nextId_};
    if (made.turned.rgba.empty()) return nullptr;
    turnedBytes_ += made.turned.rgba.size();
    return &turned_.emplace(key, std::move(made)).first->second;
}

Compositor::Source SdlRenderer::SourceOf(const Texture& t) {
    const art::Image& image = t.image;
    return {image.rgba.data(), image.width, t.height, t.rowRepeats ? 0 : image.width * 4};
}

std::size_t SdlRenderer::KeptPictureBytes() const {
    std::size_t bytes = 0;
    for (const auto& [key, t] : pictures_)
        bytes += t.image.rgba.size();
    for (const auto& [key, t] : texts_)
        bytes += t.image.rgba.size();
    return bytes;
}

const std::vector<SDL_Rect>& SdlRenderer::TakeChanges() {
    // The two lists trade places, so taking the changes allocates nothing once both grew.
    taken_.clear();
    if (changedAll_) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        taken_.push_back(SDL_Rect{0, 0, w, h});
    } else {
        taken_.swap(changed_);
    }
    changed_.clear();
    changedAll_ = false;
    return taken_;
}

void SdlRenderer::Invalidate() {
    compositor_.Invalidate();
    lastFrameHash_ = 0;
}

SDL_Rect SdlRenderer::LetterboxRect() {
    const Camera::Rect box = Camera::main().Letterbox();
    return SDL_Rect{static_cast<int>(std::lround(box.x)), static_cast<int>(std::lround(box.y)),
                    static_cast<int>(std::lround(box.width)),
                    static_cast<int>(std::lround(box.height))};
}

std::vector<SdlRenderer::DrawItem>& SdlRenderer::Gather(Engine& engine) {
    Camera& camera = Camera::main();
    const float ppu = camera.pixelsPerUnit();
    std::vector<DrawItem>& items = items_;
    items.clear();
    std::size_t seq = 0;
    // The registry lists what a walk of the tree would, in its order: sprites first, then
    // texts, so `seq` (the tie-break of equal order and z) is the walk's.
    const Engine::Drawables& drawables = engine.drawables();
    for (SpriteRenderer* s : drawables.sprites) {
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
        const glm::vec3 right = item.rotation * glm::vec3(1, 0, 0);
        item.angle = -glm::degrees(std::atan2(right.y, right.x));
        if (s->rolling) {
            auto look = looks_.find(s->sprite);
            if (look == looks_.end()) {
                look = looks_.emplace(s->sprite, art::RollingMarbleLook(s->sprite)).first;
            }
            if (look->second) item.look = &*look->second;
        }
        items.push_back(item);
    }
    for (TextRenderer* t : drawables.texts) {
        ++seq;
        if (!t->visible || !t->enabled || t->text.empty() || t->color.a <= 0.0f) continue;
        DrawItem item;
        item.order = t->sortingOrder;
        const glm::vec3 p = t->node()->position();
        item.z = p.z;
        item.seq = seq;
        item.text = t;
        item.centre = camera.WorldToScreen(p);
        item.pixels = glm::vec2(0, t->fontSize * std::abs(t->node()->lossyScale().y) * ppu);
        items.push_back(item);
    }
    // Every item has its own scene order, so the order is total and a plain sort (which,
    // unlike a stable one, takes no buffer) gives the one order there is.
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        return a.seq < b.seq;
    });
    return items;
}

void SdlRenderer::Render(Engine& engine) {
    const auto start = std::chrono::steady_clock::now();
    const long frames = stats_.frames + 1;
    stats_ = Stats{};
    stats_.frames = frames;
    Camera& camera = Camera::main();
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    if (outW > 0 && outH > 0 && (camera.viewport().x != outW || camera.viewport().y != outH)) {
        camera.SetViewport(outW, outH);
    }
    std::vector<DrawItem>& items = Gather(engine);
    // Sprites gone since leave their entries behind: cleared now and then.
    if (resolved_.size() > 2 * items.size() + 256) resolved_.clear();
    const auto shadeStart = std::chrono::steady_clock::now();
    ShadeMarbles(items);
    stats_.shadeMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - shadeStart)
            .count();
    DrawMissingPictures(items);
    std::erase_if(items, [this](DrawItem& item) { return !Resolve(item); });
    if (compositing_) {
        Composite(items, outW, outH);
    } else {
        DrawWithRenderer(items);
    }
    if (!resized_.empty()) DropUnshownSizes();
    stats_.drawMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() -
        stats_.shadeMs;
}

void SdlRenderer::DrawWithRenderer(const std::vector<DrawItem>& items) {
    // A frame like the last one drawn is not drawn again.
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < n; ++i)
            hash = (hash ^ p[i]) * 1099511628211ull;
    };
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const int output[2] = {outW, outH};
    mix(output, sizeof output);
    for (const DrawItem& item : items) {
        const std::uint64_t what = item.Rolled() ? item.version : item.texture->id;
        const float place[10] = {
            item.centre.x, item.centre.y,
            item.pixels.x, item.pixels.y,
            item.angle,    item.tint.r,
            item.tint.g,   item.tint.b,
            item.tint.a,   static_cast<float>(item.cell.x + item.cell.y * ATLAS)};
        mix(&what, sizeof what);
        mix(place, sizeof place);
    }
    hash |= 1;  // never 0
    if (hash == lastFrameHash_) return;
    lastFrameHash_ = hash;
    changedAll_ = true;
    stats_.changedPixels = static_cast<long>(outW) * outH;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect clip = LetterboxRect();
    const auto channel = [](float v) {
        return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    SDL_SetRenderDrawColor(renderer_, channel(BACKDROP.r), channel(BACKDROP.g), channel(BACKDROP.b),
                           255);
    SDL_RenderFillRect(renderer_, &clip);
    SDL_RenderSetClipRect(renderer_, &clip);

    for (const DrawItem& item : items) {
        const Texture* picture = item.texture;
        SDL_Texture* texture = item.Rolled() ? atlas_ : picture->texture;
        const SDL_Rect* source = item.Rolled() ? &item.cell : nullptr;
        glm::vec2 size = glm::abs(item.pixels);
        glm::vec2 topLeft = item.centre - size * 0.5f;
        const int flip = (item.pixels.x < 0 ? SDL_FLIP_HORIZONTAL : 0) |
                         (item.pixels.y < 0 ? SDL_FLIP_VERTICAL : 0);
        const Uint8 alpha = channel(item.tint.a);
        const auto copy = [&](SDL_Texture* tex, const SDL_Rect* from, SDL_FRect dest,
                              SDL_FPoint pivot) {
            SDL_SetTextureColorMod(tex, channel(item.tint.r), channel(item.tint.g),
                                   channel(item.tint.b));
            SDL_SetTextureAlphaMod(tex, alpha);
            if (std::abs(item.angle) < 0.01f && flip == 0) {
                SDL_RenderCopyF(renderer_, tex, from, &dest);
            } else {
                SDL_RenderCopyExF(renderer_, tex, from, &dest, item.angle, &pivot,
                                  static_cast<SDL_RendererFlip>(flip));
            }
        };
        if (texture != nullptr) {
            // A picture within a pixel and a half of its texture's size is copied pixel for
            // pixel: scaling blits are several times slower in the software renderer.
            const glm::vec2 native = source != nullptr ? glm::vec2(source->w, source->h)
                                                       : glm::vec2(picture->width, picture->height);
            if (std::abs(native.x - size.x) <= 1.5f && std::abs(native.y - size.y) <= 1.5f) {
                size = native;
                topLeft = glm::round(item.centre - native * 0.5f);
            }
            copy(texture, source, SDL_FRect{topLeft.x, topLeft.y, size.x, size.y},
                 SDL_FPoint{size.x * 0.5f, size.y * 0.5f});
            continue;
        }
        // Tiles, each placed (and mirrored) within the picture and turned about its centre.
        const float sx = size.x / static_cast<float>(picture->width);
        const float sy = size.y / static_cast<float>(picture->height);
        for (const Tile& tile : picture->tiles) {
            float tx = static_cast<float>(tile.x), ty = static_cast<float>(tile.y);
            if (flip & SDL_FLIP_HORIZONTAL)
                tx = static_cast<float>(picture->width - tile.x - tile.width);
            if (flip & SDL_FLIP_VERTICAL)
                ty = static_cast<float>(picture->height - tile.y - tile.height);
            const SDL_FRect dest{topLeft.x + tx * sx, topLeft.y + ty * sy,
                                 static_cast<float>(tile.width) * sx,
                                 static_cast<float>(tile.height) * sy};
            SDL_SetTextureBlendMode(tile.texture, tile.opaque && alpha == 255
                                                      ? SDL_BLENDMODE_NONE
                                                      : SDL_BLENDMODE_BLEND);
            copy(tile.texture, nullptr, dest,
                 SDL_FPoint{size.x * 0.5f - tx * sx, size.y * 0.5f - ty * sy});
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace orbrail::sdl
