/*
 * Finds a font file through fontconfig, then draws and measures text with it through SDL_ttf.
 * Render and Measure both take the lock and get their font from Open, which keeps one open font
 * per pixel height until the destructor. Losing the file, at construction or on a failed open,
 * turns later calls into empty images and absent widths. TextMeasure wraps Measure for layout code
 * and falls back to an estimate.
 */
#include "backend/sdl/font.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <filesystem>

#include "engine/text_renderer.h"
#include "platform/log.h"

namespace orbrail::sdl {

std::optional<std::string> FindFontFile(std::string_view pattern) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return std::nullopt;
    std::optional<std::string> found;
    const std::string text(pattern);
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(text.c_str()));
    if (wanted != nullptr) {
        // Both substitutions have to run before FcFontMatch, which picks the nearest installed
        // font, so the file found may be of another face than the one asked for.
        FcConfigSubstitute(config, wanted, FcMatchPattern);
        FcDefaultSubstitute(wanted);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, wanted, &result);
        FcChar8* file = nullptr;
        if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            file != nullptr) {
            // Copied, since the string belongs to the match destroyed just below.
            found = std::string(reinterpret_cast<const char*>(file));
        }
        if (match != nullptr) FcPatternDestroy(match);
        FcPatternDestroy(wanted);
    }
    FcConfigDestroy(config);
    return found;
}

Fonts::Fonts() : Fonts(FindFontFile("DejaVu Sans:style=Bold")) {}

Fonts::Fonts(std::optional<std::string> file) : file_(std::move(file)) {
    if (file_ && !std::filesystem::exists(*file_)) file_.reset();
    if (!file_) Debug::Warning("fonts: no system font found, texts are not drawn");
}

Fonts::~Fonts() {
    // Once SDL_ttf has shut down its fonts can no longer be closed, so they are left alone.
    if (TTF_WasInit() == 0) return;
    for (auto& [size, font] : open_)
        TTF_CloseFont(font);
}

// Callers hold lock_, as this changes open_ and file_. The map is keyed by the requested height,
// not by the point size derived from it: 64 opens at 55, and 1 gives 0, raised to 1.
_TTF_Font* Fonts::Open(int pixelHeight) {
    if (!file_ || TTF_WasInit() == 0) return nullptr;
    auto it = open_.find(pixelHeight);
    if (it != open_.end()) return it->second;
    // TTF sizes are points at 72 dpi, i.e. pixels of em; a line is about 1.16 em for DejaVu.
    TTF_Font* font = TTF_OpenFont(file_->c_str(), std::max(1, pixelHeight * 86 / 100));
    if (font == nullptr) {
        Debug::Warning(std::string("fonts: cannot open ") + *file_ + ": " + TTF_GetError());
        // Gives up on the file for every size, so the warning is not repeated with each text;
        // fonts already open stay in open_ for the destructor.
        file_.reset();
        return nullptr;
    }
    open_.emplace(pixelHeight, font);
    return font;
}

art::Image Fonts::Render(std::string_view text, int pixelHeight) {
    if (text.empty() || pixelHeight <= 0) return {};
    const std::lock_guard guard(lock_);
    TTF_Font* font = Open(pixelHeight);
    if (font == nullptr) return {};
    const std::string s(text);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (rendered == nullptr) return {};
    // RGBA32 means the bytes lie in R, G, B, A order on any machine, as the image expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (rgba == nullptr) return {};
    art::Image image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        // Row by row, because the surface's pitch may be wider than its w * 4 bytes of pixels.
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return image;
}

std::optional<int> Fonts::Measure(std::string_view text, int pixelHeight) {
    if (pixelHeight <= 0) return std::nullopt;
    const std::lock_guard guard(lock_);
    TTF_Font* font = Open(pixelHeight);
    if (font == nullptr) return std::nullopt;
    char piece[MEASURE_PIECE + 1];
    int total = 0;
    while (!text.empty()) {
        std::size_t take = std::min(text.size(), MEASURE_PIECE);
        if (take < text.size()) {
            // Never inside a character: back to the start of the one that does not fit.
            while (take > 0 && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80)
                --take;
            // After a space in the piece's last quarter, where kerning plays no part.
            const std::size_t space = text.substr(0, take).rfind(' ');
            // With take at 256 the space must be at index 192 or later; one at 200 cuts after 201
            // bytes.
            if (space != std::string_view::npos && space + 1 > take - take / 4) take = space + 1;
            if (take == 0) take = std::min(text.size(), MEASURE_PIECE);  // not UTF-8: bytes
        }
        std::memcpy(piece, text.data(), take);
        piece[take] = '\0';
        int width = 0;
        int height = 0;
        if (TTF_SizeUTF8(font, piece, &width, &height) != 0) return std::nullopt;
        total += width;
        text.remove_prefix(take);
    }
    return total;
}

std::function<float(std::string_view, float)> TextMeasure(std::weak_ptr<Fonts> fonts) {
    return [weak = std::move(fonts)](std::string_view text, float fontSize) {
        const auto f = weak.lock();
        // The lock keeps the fonts alive during the call. A width of 320 at 64 pixels gives 2.5
        // for a fontSize of 0.5.
        const std::optional<int> width = f ? f->Measure(text, MEASURE_HEIGHT) : std::nullopt;
        if (!width) return TextRenderer::EstimateWidth(text, fontSize);
        return static_cast<float>(*width) / static_cast<float>(MEASURE_HEIGHT) * fontSize;
    };
}

}  // namespace orbrail::sdl
