#include "backend/sdl/compositor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <glm/common.hpp>

#include "backend/sdl/workers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace orbrail::sdl {

namespace {

// Channel byte order of the framebuffer: red at bit R_SHIFT, blue at B_SHIFT, green at 8
// and alpha at 24. Blending works on the red-blue pair and on green at once, so it does
// not care which of the two orders is in use.
struct Layout {
    int rShift = 0, bShift = 16;
};

std::uint32_t Pack(const Layout& l, int r, int g, int b, int a) {
    return (static_cast<std::uint32_t>(r) << l.rShift) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(b) << l.bShift) | (static_cast<std::uint32_t>(a) << 24);
}

// Source over an opaque destination, `s` packed in the destination's layout with its alpha
// `a` (1..255); the red-blue pair and green are blended as two lanes of one multiply each,
// x / 255 rounded as (x + 128 + ((x + 128) >> 8)) >> 8.
inline void BlendPacked(std::uint32_t& d, std::uint32_t s, std::uint32_t a) {
    if (a >= 255) {
        d = s | 0xff000000u;
        return;
    }
    const std::uint32_t inv = 255 - a;
    std::uint32_t rb = (s & 0x00ff00ffu) * a + (d & 0x00ff00ffu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    std::uint32_t g = ((s >> 8) & 0xffu) * a + ((d >> 8) & 0xffu) * inv + 0x80u;
    g = ((g + (g >> 8)) >> 8) & 0xffu;
    d = rb | (g << 8) | 0xff000000u;
}

// Tint of a span: 0..256 factors in 16-bit lanes of the destination layout, `rb` for the
// channels at bits 0 and 16, `ga` for green and alpha; `plain` when all are 256.
struct SpanTint {
    std::uint32_t rb = 0x01000100u, ga = 0x01000100u;
    bool plain = true;
};

// One texel (RGBA bytes) in the destination layout, tinted, with its alpha at bits 24..31.
inline std::uint32_t TintTexel(std::uint32_t texel, bool swap, const SpanTint& t) {
    if (swap) texel = (texel & 0xff00ff00u) | ((texel & 0xffu) << 16) | ((texel >> 16) & 0xffu);
    if (t.plain) return texel;
    const auto ch = [&](int shift, std::uint32_t factor) {
        return ((((texel >> shift) & 0xffu) * factor) >> 8) << shift;
    };
    return ch(0, t.rb & 0xffffu) | ch(16, t.rb >> 16) | ch(8, t.ga & 0xffffu) | ch(24, t.ga >> 16);
}

// Blends `n` source texels (RGBA bytes, straight alpha) over the opaque pixels at `dst`,
// exactly as BlendPacked does one by one. Four pixels go through each step on SSE2, as
// 16-bit lanes (255 * 255 + 255 + 128 still fits in one); groups of four wholly clear
// texels are skipped and wholly opaque untinted ones stored as they are.
void BlendSpanSse2(std::uint32_t* dst, const std::uint8_t* src, int n, bool swap,
                   const SpanTint& t) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i lowBytes = _mm_set1_epi32(0x00ff00ff);
    const __m128i greenMask = _mm_set1_epi32(0x0000ff00);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i round = _mm_set1_epi32(0x00800080);
    const __m128i all = _mm_set1_epi16(-1);
    const __m128i rbTint = _mm_set1_epi32(static_cast<int>(t.rb));
    const __m128i gaTint = _mm_set1_epi32(static_cast<int>(t.ga));
    for (; x + 4 <= n; x += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 4));
        if (swap) {
            const __m128i rb = _mm_and_si128(s, lowBytes);
            s = _mm_or_si128(_mm_andnot_si128(lowBytes, s),
                             _mm_or_si128(_mm_srli_epi32(rb, 16), _mm_slli_epi32(rb, 16)));
        }
        __m128i srb = _mm_and_si128(s, lowBytes);
        __m128i sga = _mm_and_si128(_mm_srli_epi32(s, 8), lowBytes);
        if (!t.plain) {
            srb = _mm_srli_epi16(_mm_mullo_epi16(srb, rbTint), 8);
            sga = _mm_srli_epi16(_mm_mullo_epi16(sga, gaTint), 8);
        }
        // Alpha in both 16-bit halves of each pixel.
        const __m128i a = _mm_srli_epi32(sga, 16);
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128()));
        if (clear == 0xffff) continue;
        auto* out = reinterpret_cast<__m128i*>(dst + x);
        if (t.plain && _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_set1_epi32(255))) == 0xffff) {
            _mm_storeu_si128(out, _mm_or_si128(s, opaque));
            continue;
        }
        const __m128i a2 = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        const __m128i inv = _mm_xor_si128(a2, _mm_srli_epi16(all, 8));  // 255 - a per lane
        const __m128i d = _mm_loadu_si128(out);
        const __m128i drb = _mm_and_si128(d, lowBytes);
        const __m128i dga = _mm_and_si128(_mm_srli_epi32(d, 8), lowBytes);
        __m128i rb = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(srb, a2), _mm_mullo_epi16(drb, inv)), round);
        rb = _mm_srli_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), 8);
        __m128i g = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(sga, a2), _mm_mullo_epi16(dga, inv)), round);
        g = _mm_srli_epi16(_mm_add_epi16(g, _mm_srli_epi16(g, 8)), 8);
        const __m128i result =
            _mm_or_si128(_mm_or_si128(rb, _mm_and_si128(_mm_slli_epi32(g, 8), greenMask)), opaque);
        _mm_storeu_si128(out, result);
    }
#endif
    for (; x < n; ++x) {
        std::uint32_t texel;
        std::memcpy(&texel, src + x * 4, 4);
        texel = TintTexel(texel, swap, t);
        const std::uint32_t a = texel >> 24;
        if (a != 0) BlendPacked(dst[x], texel & 0x00ffffffu, a);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The same blend eight pixels at a time, for processors with AVX2 (the same 16-bit lane
// arithmetic in both 128-bit halves, so the result is the same to the bit); the last
// pixels go through the SSE2 form.
__attribute__((target("avx2"))) void BlendSpanAvx2(std::uint32_t* dst, const std::uint8_t* src,
                                                   int n, bool swap, const SpanTint& t) {
    int x = 0;
    const __m256i lowBytes = _mm256_set1_epi32(0x00ff00ff);
    const __m256i greenMask = _mm256_set1_epi32(0x0000ff00);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i round = _mm256_set1_epi32(0x00800080);
    const __m256i low8 = _mm256_set1_epi16(0x00ff);
    const __m256i rbTint = _mm256_set1_epi32(static_cast<int>(t.rb));
    const __m256i gaTint = _mm256_set1_epi32(static_cast<int>(t.ga));
    for (; x + 8 <= n; x += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x * 4));
        if (swap) {
            const __m256i rb = _mm256_and_si256(s, lowBytes);
            s = _mm256_or_si256(_mm256_andnot_si256(lowBytes, s),
                                _mm256_or_si256(_mm256_srli_epi32(rb, 16), _mm256_slli_epi32(rb, 16)));
        }
        __m256i srb = _mm256_and_si256(s, lowBytes);
        __m256i sga = _mm256_and_si256(_mm256_srli_epi32(s, 8), lowBytes);
        if (!t.plain) {
            srb = _mm256_srli_epi16(_mm256_mullo_epi16(srb, rbTint), 8);
            sga = _mm256_srli_epi16(_mm256_mullo_epi16(sga, gaTint), 8);
        }
        const __m256i a = _mm256_srli_epi32(sga, 16);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, _mm256_setzero_si256())) == -1) continue;
        auto* out = reinterpret_cast<__m256i*>(dst + x);
        if (t.plain &&
            _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, _mm256_set1_epi32(255))) == -1) {
            _mm256_storeu_si256(out, _mm256_or_si256(s, opaque));
            continue;
        }
        const __m256i a2 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        const __m256i inv = _mm256_xor_si256(a2, low8);  // 255 - a per lane
        const __m256i d = _mm256_loadu_si256(out);
        const __m256i drb = _mm256_and_si256(d, lowBytes);
        const __m256i dga = _mm256_and_si256(_mm256_srli_epi32(d, 8), lowBytes);
        __m256i rb = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(srb, a2), _mm256_mullo_epi16(drb, inv)), round);
        rb = _mm256_srli_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), 8);
        __m256i g = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(sga, a2), _mm256_mullo_epi16(dga, inv)), round);
        g = _mm256_srli_epi16(_mm256_add_epi16(g, _mm256_srli_epi16(g, 8)), 8);
        const __m256i result = _mm256_or_si256(
            _mm256_or_si256(rb, _mm256_and_si256(_mm256_slli_epi32(g, 8), greenMask)), opaque);
        _mm256_storeu_si256(out, result);
    }
    if (x < n) BlendSpanSse2(dst + x, src + x * 4, n - x, swap, t);
}
#endif

// Blends a span with the widest form the processor runs.
void BlendSpan(std::uint32_t* dst, const std::uint8_t* src, int n, bool swap, const SpanTint& t) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        BlendSpanAvx2(dst, src, n, swap, t);
        return;
    }
#endif
    BlendSpanSse2(dst, src, n, swap, t);
}

// The four texels of a picture about the point (sx, sy) in texel coordinates (inside
// [-0.5, size - 0.5]), weighted bilinearly in 1/128ths and by their alpha, so that clear
// texels lend no colour: `a` is alpha x 128 x 128, and r, g and b divided by `a` give the
// colour.
struct SampleSum {
    int a = 0, r = 0, g = 0, b = 0;
};
SampleSum SampleBilinear(const Compositor::Source& s, float sx, float sy) {
    // Floor by truncation: sx + 1 and sy + 1 are positive here.
    const int fx0 = static_cast<int>(sx + 1.0f) - 1, fy0 = static_cast<int>(sy + 1.0f) - 1;
    const int x0 = std::max(fx0, 0), y0 = std::max(fy0, 0);
    const int x1 = std::min(fx0 + 1, s.width - 1), y1 = std::min(fy0 + 1, s.height - 1);
    // Weights in 1/128ths, so that weight x alpha x colour fits 32 bits.
    const int wx = std::clamp(static_cast<int>((sx - static_cast<float>(fx0)) * 128.0f), 0, 128);
    const int wy = std::clamp(static_cast<int>((sy - static_cast<float>(fy0)) * 128.0f), 0, 128);
    const std::uint8_t* row0 = s.pixels + static_cast<std::ptrdiff_t>(y0) * s.pitch;
    const std::uint8_t* row1 = s.pixels + static_cast<std::ptrdiff_t>(y1) * s.pitch;
    const std::uint8_t* p[4] = {row0 + x0 * 4, row0 + x1 * 4, row1 + x0 * 4, row1 + x1 * 4};
    const int weight[4] = {(128 - wx) * (128 - wy), wx * (128 - wy), (128 - wx) * wy, wx * wy};
    SampleSum sum;
    for (int k = 0; k < 4; ++k) {
        const int wa = weight[k] * p[k][3];
        sum.a += wa;
        sum.r += wa * p[k][0];
        sum.g += wa * p[k][1];
        sum.b += wa * p[k][2];
    }
    return sum;
}

// A channel of a sample, `v` in 0..255, times a 0..256 tint factor, truncated.
std::uint32_t TintChannel(float v, int tint) {
    return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f) * static_cast<float>(tint)) >> 8;
}

// Calls visit(x0, x1) for each run of changed tiles in one band's row of `tiles` flags,
// left to right, in pixel columns [x0, x1) of a frame `width` pixels wide.
template <class Visit>
void ForChangedTileRuns(const std::uint8_t* dirty, int tiles, int width, Visit&& visit) {
    for (int tx = 0; tx < tiles;) {
        if (!dirty[tx]) {
            ++tx;
            continue;
        }
        int end = tx;
        while (end < tiles && dirty[end])
            ++end;
        visit(tx * Compositor::TILE_COLUMNS, std::min(width, end * Compositor::TILE_COLUMNS));
        tx = end;
    }
}

}  // namespace

void Compositor::Resize(int width, int height, bool bgra) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    bgra_ = bgra;
    // The frame of its own is made when first drawn into: a caller that gives its target
    // (a window's surface) never needs it.
    pixels_ = {};
    underlay_.assign(static_cast<std::size_t>(width_) * height_, 0);
    underlayKey_.clear();
    underlayValid_ = false;
    tilesX_ = (width_ + TILE_COLUMNS - 1) / TILE_COLUMNS;
    const std::size_t tiles =
        static_cast<std::size_t>(tilesX_) * ((height_ + BAND_ROWS - 1) / BAND_ROWS);
    tileHash_.assign(tiles, 0);
    lastTileHash_.assign(tiles, 0);
    dirty_.assign(tiles, 1);
    drawn_ = false;
}

std::uint64_t Compositor::Hash(const Op& op) {
    // The fields that decide the op's pixels, a 64-bit word at a time, each folded in with a
    // multiply and a shift (every bit of a word reaches the high half of the next state).
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](std::uint64_t v) {
        h = (h ^ v) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
    };
    const auto bits = [](float a, float b) {
        std::uint32_t x = 0, y = 0;
        std::memcpy(&x, &a, 4);
        std::memcpy(&y, &b, 4);
        return static_cast<std::uint64_t>(x) | (static_cast<std::uint64_t>(y) << 32);
    };
    mix(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(op.source.pixels)));
    mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(op.source.width)) |
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(op.source.height)) << 32));
    mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(op.source.pitch)));
    mix(bits(op.centre.x, op.centre.y));
    mix(bits(op.size.x, op.size.y));
    mix(bits(op.angle, op.tint.r));
    mix(bits(op.tint.g, op.tint.b));
    mix(bits(op.tint.a, 0.0f));
    mix(op.version);
    return h;
}

bool Compositor::FindChanges(bool all) {
    const int bands = (height_ + BAND_ROWS - 1) / BAND_ROWS;
    // Every tile starts from what all of them share: the clip, the fill and the underlay.
    std::uint64_t seed = 0x9e3779b97f4a7c15ull;
    const auto fold = [](std::uint64_t h, std::uint64_t v) {
        return (h ^ v) * 0x100000001b3ull + (h >> 29);
    };
    for (const int v : {clipX0_, clipY0_, clipX1_, clipY1_, static_cast<int>(fill_),
                        static_cast<int>(bgra_)})
        seed = fold(seed, static_cast<std::uint64_t>(v));
    for (std::size_t i = 0; i < underlayOps_; ++i)
        seed = fold(seed, Hash(ops_[i]));
    std::fill(tileHash_.begin(), tileHash_.end(), seed);
    for (const Span& span : spans_) {
        const std::uint64_t hash = Hash(ops_[span.op]);
        const int tx0 = span.left / TILE_COLUMNS, tx1 = (span.right - 1) / TILE_COLUMNS;
        const int ty0 = span.top / BAND_ROWS, ty1 = (span.bottom - 1) / BAND_ROWS;
        for (int ty = ty0; ty <= ty1 && ty < bands; ++ty) {
            for (int tx = tx0; tx <= tx1; ++tx) {
                std::uint64_t& t = tileHash_[static_cast<std::size_t>(ty) * tilesX_ + tx];
                t = fold(t, hash);
            }
        }
    }
    bool any = false;
    for (std::size_t i = 0; i < tileHash_.size(); ++i) {
        dirty_[i] = all || tileHash_[i] != lastTileHash_[i];
        any = any || dirty_[i] != 0;
    }
    lastTileHash_.swap(tileHash_);
    // The rectangles to show: runs of changed tiles per band, a run stretched down over the
    // bands below that have the same run.
    changed_.clear();
    std::size_t open = 0;  // rectangles reaching the previous band start here
    for (int ty = 0; ty < bands; ++ty) {
        const int y0 = ty * BAND_ROWS, y1 = std::min(height_, y0 + BAND_ROWS);
        const std::size_t firstNew = changed_.size();
        ForChangedTileRuns(dirty_.data() + static_cast<std::ptrdiff_t>(ty) * tilesX_, tilesX_,
                           width_, [&](int x0, int x1) {
                               for (std::size_t r = open; r < firstNew; ++r) {
                                   Rect& above = changed_[r];
                                   if (above.x == x0 && above.width == x1 - x0 &&
                                       above.y + above.height == y0) {
                                       above.height += y1 - y0;
                                       return;
                                   }
                               }
                               changed_.push_back({x0, y0, x1 - x0, y1 - y0});
                           });
        // Only rectangles that reach this band's bottom may grow into the next.
        std::size_t next = changed_.size();
        for (std::size_t r = open; r < changed_.size(); ++r) {
            if (changed_[r].y + changed_[r].height == y1) {
                next = r;
                break;
            }
        }
        open = next;
    }
    return any;
}

bool Compositor::Same(const Op& a, const Op& b) {
    return a.source.pixels == b.source.pixels && a.source.width == b.source.width &&
           a.source.height == b.source.height && a.centre == b.centre && a.size == b.size &&
           a.angle == b.angle && a.tint == b.tint;
}

void Compositor::Begin(int clipX, int clipY, int clipWidth, int clipHeight, glm::vec4 fill) {
    clipX0_ = std::clamp(clipX, 0, width_);
    clipY0_ = std::clamp(clipY, 0, height_);
    clipX1_ = std::clamp(clipX + clipWidth, 0, width_);
    clipY1_ = std::clamp(clipY + clipHeight, 0, height_);
    const auto c = [](float v) {
        return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    const Layout layout{bgra_ ? 16 : 0, bgra_ ? 0 : 16};
    fill_ = Pack(layout, c(fill.r), c(fill.g), c(fill.b), 255);
    ops_.clear();
}

void Compositor::Finish(std::uint32_t* out, int stride, bool kept) {
    if (out == nullptr && pixels_.empty())
        pixels_.assign(static_cast<std::size_t>(width_) * height_, 0xff000000u);
    out_ = out != nullptr ? out : pixels_.data();
    stride_ = out != nullptr && stride > 0 ? stride : width_;
    const bool all = !drawn_ || !kept || out_ != lastOut_ || stride_ != lastStride_;
    lastOut_ = out_;
    lastStride_ = stride_;
    // The underlay: the leading ops that each cover at least a quarter of the frame.
    const float quarter = static_cast<float>(width_) * static_cast<float>(height_) * 0.25f;
    std::size_t big = 0;
    while (big < ops_.size() && std::abs(ops_[big].size.x * ops_[big].size.y) >= quarter)
        ++big;
    bool same = underlayValid_ && big == underlayKey_.size();
    for (std::size_t i = 0; same && i < big; ++i)
        same = Same(ops_[i], underlayKey_[i]);
    if (!same) {
        underlayKey_.assign(ops_.begin(), ops_.begin() + static_cast<std::ptrdiff_t>(big));
        underlayValid_ = false;  // redrawn by the bands below
    }
    underlayOps_ = big;
    // The pixels each op touches, so that it marks only the tiles it draws into.
    spans_.clear();
    for (std::size_t i = big; i < ops_.size(); ++i) {
        const Rect r = Reach(ops_[i]);
        const int top = std::max(clipY0_, r.y), bottom = std::min(clipY1_, r.y + r.height);
        const int left = std::max(clipX0_, r.x), right = std::min(clipX1_, r.x + r.width);
        if (top < bottom && left < right) spans_.push_back({i, top, bottom, left, right});
    }
    // Each band's spans, in op order: a band then looks only at the ops that cross it.
    const int bandCount = (height_ + BAND_ROWS - 1) / BAND_ROWS;
    bandFirst_.assign(static_cast<std::size_t>(bandCount) + 1, 0);
    for (const Span& span : spans_) {
        for (int b = span.top / BAND_ROWS; b <= (span.bottom - 1) / BAND_ROWS && b < bandCount; ++b)
            ++bandFirst_[static_cast<std::size_t>(b) + 1];
    }
    for (std::size_t b = 1; b < bandFirst_.size(); ++b)
        bandFirst_[b] += bandFirst_[b - 1];
    bandSpans_.resize(bandFirst_.back());
    bandFill_.assign(bandFirst_.begin(), bandFirst_.end() - 1);
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        const Span& span = spans_[i];
        for (int b = span.top / BAND_ROWS; b <= (span.bottom - 1) / BAND_ROWS && b < bandCount; ++b)
            bandSpans_[bandFill_[static_cast<std::size_t>(b)]++] = static_cast<std::uint32_t>(i);
    }
    // A new underlay is drawn whole, band by band (its tiles are all changed then).
    if (!FindChanges(all || !underlayValid_)) {
        drawn_ = true;
        return;
    }
    long pixels = 0;
    for (const Rect& r : changed_)
        pixels += static_cast<long>(r.width) * r.height;
    const int bands = (height_ + BAND_ROWS - 1) / BAND_ROWS;
    const auto band = [this](int b) { DrawBand(b); };
    if (workers_ != nullptr && pixels >= PARALLEL_PIXELS) {
        workers_->Run(bands, band);
    } else {
        for (int b = 0; b < bands; ++b)
            band(b);
    }
    underlayValid_ = true;
    drawn_ = true;
}

void Compositor::DrawUnderlay(int y0, int y1) {
    const std::uint32_t black = 0xff000000u;
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = out_ + static_cast<std::ptrdiff_t>(y) * stride_;
        const bool inside = y >= clipY0_ && y < clipY1_;
        for (int x = 0; x < width_; ++x) {
            row[x] = (inside && x >= clipX0_ && x < clipX1_) ? fill_ : black;
        }
    }
    const int top = std::max(y0, clipY0_), bottom = std::min(y1, clipY1_);
    for (std::size_t i = 0; top < bottom && i < underlayOps_; ++i)
        Draw(ops_[i], top, bottom, clipX0_, clipX1_);
    for (int y = y0; y < y1; ++y) {
        std::memcpy(underlay_.data() + static_cast<std::ptrdiff_t>(y) * width_,
                    out_ + static_cast<std::ptrdiff_t>(y) * stride_,
                    static_cast<std::size_t>(width_) * 4);
    }
}

void Compositor::DrawBand(int band) {
    const int y0 = band * BAND_ROWS, y1 = std::min(height_, y0 + BAND_ROWS);
    const std::uint8_t* dirty = dirty_.data() + static_cast<std::ptrdiff_t>(band) * tilesX_;
    if (!underlayValid_) DrawUnderlay(y0, y1);  // every tile is changed then
    ForChangedTileRuns(dirty, tilesX_, width_, [&](int x0, int x1) {
        if (underlayValid_) {
            for (int y = y0; y < y1; ++y) {
                std::memcpy(out_ + static_cast<std::ptrdiff_t>(y) * stride_ + x0,
                            underlay_.data() + static_cast<std::ptrdiff_t>(y) * width_ + x0,
                            static_cast<std::size_t>(x1 - x0) * 4);
            }
        }
        for (std::size_t k = bandFirst_[static_cast<std::size_t>(band)];
             k < bandFirst_[static_cast<std::size_t>(band) + 1]; ++k) {
            const Span& span = spans_[bandSpans_[k]];
            const int top = std::max(y0, span.top), bottom = std::min(y1, span.bottom);
            if (top < bottom && span.left < x1 && span.right > x0)
                Draw(ops_[span.op], top, bottom, x0, x1);
        }
    });
}

Compositor::Turned Compositor::Turn(const Source& s, glm::vec2 size, float angle) {
    Turned out;
    const glm::vec2 extent = glm::abs(size);
    if (s.pixels == nullptr || s.width <= 0 || s.height <= 0 || extent.x < 0.5f ||
        extent.y < 0.5f)
        return out;
    const float rad = angle * 3.14159265f / 180.0f;
    const float co = std::cos(rad), si = std::sin(rad);
    const float hx = extent.x * 0.5f, hy = extent.y * 0.5f;
    const float rx = std::abs(co) * hx + std::abs(si) * hy;
    const float ry = std::abs(si) * hx + std::abs(co) * hy;
    // The drawn size rounded, grown by whole pixels on both sides to hold the turned corners
    // and a pixel of the bilinear fringe.
    const auto side = [](float extentPx, float reach) {
        const int base = std::max(1, static_cast<int>(std::lround(extentPx)));
        const int grow = std::max(0, static_cast<int>(std::ceil(reach - 0.5f * static_cast<float>(base))));
        return base + 2 * (grow + 1);
    };
    out.width = side(extent.x, rx);
    out.height = side(extent.y, ry);
    out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    const float ux = w / size.x, uy = h / size.y;
    for (int y = 0; y < out.height; ++y) {
        const float dy = static_cast<float>(y) + 0.5f - static_cast<float>(out.height) * 0.5f;
        std::uint8_t* row = out.rgba.data() + static_cast<std::size_t>(y) * out.width * 4;
        for (int x = 0; x < out.width; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - static_cast<float>(out.width) * 0.5f;
            const float sx = (dx * co + dy * si) * ux + w * 0.5f - 0.5f;
            const float sy = (-dx * si + dy * co) * uy + h * 0.5f - 0.5f;
            if (sx < -0.5f || sy < -0.5f || sx > w - 0.5f || sy > h - 0.5f) continue;
            const SampleSum t = SampleBilinear(s, sx, sy);
            if (t.a < 8192) continue;
            const float inv = 1.0f / static_cast<float>(t.a);
            std::uint8_t* d = row + static_cast<std::size_t>(x) * 4;
            d[0] = static_cast<std::uint8_t>(TintChannel(static_cast<float>(t.r) * inv, 256));
            d[1] = static_cast<std::uint8_t>(TintChannel(static_cast<float>(t.g) * inv, 256));
            d[2] = static_cast<std::uint8_t>(TintChannel(static_cast<float>(t.b) * inv, 256));
            d[3] = static_cast<std::uint8_t>(
                TintChannel(static_cast<float>(t.a) * (1.0f / 16384.0f), 256));
        }
    }
    return out;
}

bool Compositor::Straight(const Op& op) {
    // Within a pixel and a half, or 4 %, of its own size a picture is copied pixel for pixel:
    // resampling costs several times more, and pictures are drawn at stepped sizes (a
    // shadow of 62.4 pixels has a picture of 64).
    const glm::vec2 extent = glm::abs(op.size);
    const float slackX = std::max(1.5f, 0.04f * extent.x);
    const float slackY = std::max(1.5f, 0.04f * extent.y);
    return std::abs(op.angle) < 0.01f && op.size.x > 0 && op.size.y > 0 &&
           std::abs(extent.x - static_cast<float>(op.source.width)) <= slackX &&
           std::abs(extent.y - static_cast<float>(op.source.height)) <= slackY;
}

Compositor::Rect Compositor::Reach(const Op& op) {
    const Source& s = op.source;
    if (Straight(op)) {
        // Copied pixel for pixel: exactly the picture's rectangle, placed as Draw places it.
        const int left = static_cast<int>(std::lround(op.centre.x - static_cast<float>(s.width) * 0.5f));
        const int top = static_cast<int>(std::lround(op.centre.y - static_cast<float>(s.height) * 0.5f));
        return {left, top, s.width, s.height};
    }
    // Resampled: the drawn size about the centre, unturned, or half its diagonal when turned,
    // and a pixel for rounding.
    const glm::vec2 extent = glm::abs(op.size);
    glm::vec2 reach = extent * 0.5f + 1.0f;
    if (std::abs(op.angle) >= 0.01f) reach = glm::vec2(0.5f * std::sqrt(extent.x * extent.x + extent.y * extent.y) + 1.0f);
    const int left = static_cast<int>(std::floor(op.centre.x - reach.x));
    const int top = static_cast<int>(std::floor(op.centre.y - reach.y));
    return {left, top, static_cast<int>(std::ceil(op.centre.x + reach.x)) - left,
            static_cast<int>(std::ceil(op.centre.y + reach.y)) - top};
}

void Compositor::Draw(const Op& op, int y0, int y1, int columnFrom, int columnTo) {
    const int left0 = std::max(columnFrom, clipX0_), right0 = std::min(columnTo, clipX1_);
    if (left0 >= right0) return;
    const Source& s = op.source;
    if (s.pixels == nullptr || s.width <= 0 || s.height <= 0) return;
    const glm::vec2 size = op.size;
    const glm::vec2 extent = glm::abs(size);
    if (extent.x < 0.5f || extent.y < 0.5f) return;
    const int tr = static_cast<int>(std::clamp(op.tint.r, 0.0f, 1.0f) * 256.0f);
    const int tg = static_cast<int>(std::clamp(op.tint.g, 0.0f, 1.0f) * 256.0f);
    const int tb = static_cast<int>(std::clamp(op.tint.b, 0.0f, 1.0f) * 256.0f);
    const int ta = static_cast<int>(std::clamp(op.tint.a, 0.0f, 1.0f) * 256.0f);
    if (ta == 0) return;
    const bool plainTint = tr == 256 && tg == 256 && tb == 256 && ta == 256;
    const Layout layout{bgra_ ? 16 : 0, bgra_ ? 0 : 16};
    const auto Blend = [&layout](std::uint32_t& d, std::uint32_t r, std::uint32_t g,
                                 std::uint32_t b, std::uint32_t a) {
        if (a == 0) return;
        BlendPacked(
            d, Pack(layout, static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), 0), a);
    };

    const bool straight = Straight(op);
    // Tint factors in the destination's lanes: the channel at bit 0 and the one at bit 16
    // share a multiply, as do green and alpha.
    const std::uint32_t lowTint = static_cast<std::uint32_t>(bgra_ ? tb : tr);
    const std::uint32_t highTint = static_cast<std::uint32_t>(bgra_ ? tr : tb);
    const SpanTint tint{lowTint | (highTint << 16),
                        static_cast<std::uint32_t>(tg) | (static_cast<std::uint32_t>(ta) << 16),
                        plainTint};
    if (straight) {
        const int left =
            static_cast<int>(std::lround(op.centre.x - static_cast<float>(s.width) * 0.5f));
        const int top =
            static_cast<int>(std::lround(op.centre.y - static_cast<float>(s.height) * 0.5f));
        const int xa = std::max(left, left0), xb = std::min(left + s.width, right0);
        const int ya = std::max(top, y0), yb = std::min(top + s.height, y1);
        for (int y = ya; y < yb; ++y) {
            const std::uint8_t* src = s.pixels + static_cast<std::ptrdiff_t>(y - top) * s.pitch +
                                      static_cast<std::ptrdiff_t>(xa - left) * 4;
            std::uint32_t* dst = out_ + static_cast<std::ptrdiff_t>(y) * stride_ + xa;
            BlendSpan(dst, src, xb - xa, bgra_, tint);
        }
        return;
    }

    // Turned or scaled: each covered pixel maps back into the picture, sampled bilinearly
    // with alpha weighting so transparent texels lend no colour.
    const bool turned = std::abs(op.angle) >= 0.01f;
    const float rad = op.angle * 3.14159265f / 180.0f;
    const float co = std::cos(rad), si = std::sin(rad);
    const float hx = extent.x * 0.5f, hy = extent.y * 0.5f;
    const float rx = std::abs(co) * hx + std::abs(si) * hy;
    const float ry = std::abs(si) * hx + std::abs(co) * hy;
    const int xa = std::max(static_cast<int>(std::floor(op.centre.x - rx)), left0);
    const int xb = std::min(static_cast<int>(std::ceil(op.centre.x + rx)), right0);
    const int ya = std::max(static_cast<int>(std::floor(op.centre.y - ry)), y0);
    const int yb = std::min(static_cast<int>(std::ceil(op.centre.y + ry)), y1);
    const float ux = static_cast<float>(s.width) / size.x,
                uy = static_cast<float>(s.height) / size.y;
    if (!turned) {
        // Scaled only (effects growing and fading): the nearest texel is enough. A row is
        // gathered through a table of source columns, a chunk at a time, and blended as a
        // straight copy is; columns that fall outside the picture gather a clear texel.
        constexpr int CHUNK = 256;
        std::array<int, CHUNK> column{};
        std::array<std::uint8_t, CHUNK * 4> gathered{};
        for (int x0 = xa; x0 < xb; x0 += CHUNK) {
            const int n = std::min(CHUNK, xb - x0);
            for (int i = 0; i < n; ++i) {
                const float dx = static_cast<float>(x0 + i) + 0.5f - op.centre.x;
                const float sx = dx * ux + static_cast<float>(s.width) * 0.5f - 0.5f;
                const bool in = sx >= -0.5f && sx <= static_cast<float>(s.width) - 0.5f;
                column[static_cast<std::size_t>(i)] =
                    in ? std::clamp(static_cast<int>(sx + 0.5f), 0, s.width - 1) : -1;
            }
            for (int y = ya; y < yb; ++y) {
                const float dy = static_cast<float>(y) + 0.5f - op.centre.y;
                const float sy = dy * uy + static_cast<float>(s.height) * 0.5f - 0.5f;
                if (sy < -0.5f || sy > static_cast<float>(s.height) - 0.5f) continue;
                const int ny = std::clamp(static_cast<int>(sy + 0.5f), 0, s.height - 1);
                const std::uint8_t* line = s.pixels + static_cast<std::ptrdiff_t>(ny) * s.pitch;
                for (int i = 0; i < n; ++i) {
                    const int c = column[static_cast<std::size_t>(i)];
                    std::uint32_t t = 0;
                    if (c >= 0) std::memcpy(&t, line + static_cast<std::ptrdiff_t>(c) * 4, 4);
                    std::memcpy(gathered.data() + static_cast<std::size_t>(i) * 4, &t, 4);
                }
                BlendSpan(out_ + static_cast<std::ptrdiff_t>(y) * stride_ + x0, gathered.data(), n,
                          bgra_, tint);
            }
        }
        return;
    }
    // Turned: along a row the picture coordinates move by a fixed step, and the row's pixels
    // that map into the picture form one run, found per row (with a pixel of margin on each
    // side, where the exact test below decides).
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    const float stepX = co * ux, stepY = -si * uy;
    // Narrows [lo, hi] to the i with a + i * b in [low, high].
    const auto narrow = [](float& lo, float& hi, float a, float b, float low, float high) {
        if (std::abs(b) < 1e-6f) {
            if (a < low || a > high) hi = lo - 1.0f;
            return;
        }
        float i0 = (low - a) / b, i1 = (high - a) / b;
        if (i0 > i1) std::swap(i0, i1);
        lo = std::max(lo, i0);
        hi = std::min(hi, i1);
    };
    for (int y = ya; y < yb; ++y) {
        std::uint32_t* row = out_ + static_cast<std::ptrdiff_t>(y) * stride_;
        const float dy = static_cast<float>(y) + 0.5f - op.centre.y;
        const float dx0 = static_cast<float>(xa) + 0.5f - op.centre.x;
        // Undo the clockwise screen turn, then the scale.
        const float sx0 = (dx0 * co + dy * si) * ux + w * 0.5f - 0.5f;
        const float sy0 = (-dx0 * si + dy * co) * uy + h * 0.5f - 0.5f;
        float lo = 0.0f, hi = static_cast<float>(xb - xa - 1);
        narrow(lo, hi, sx0, stepX, -0.5f, w - 0.5f);
        narrow(lo, hi, sy0, stepY, -0.5f, h - 0.5f);
        if (hi < lo) continue;
        const int first = std::max(0, static_cast<int>(std::floor(lo)) - 1);
        const int last = std::min(xb - xa - 1, static_cast<int>(std::ceil(hi)) + 1);
        for (int i = first; i <= last; ++i) {
            const float sx = sx0 + static_cast<float>(i) * stepX;
            const float sy = sy0 + static_cast<float>(i) * stepY;
            if (sx < -0.5f || sy < -0.5f || sx > w - 0.5f || sy > h - 0.5f) continue;
            const SampleSum t = SampleBilinear(s, sx, sy);
            // t.a is alpha x 128 x 128: under half a step of alpha nothing shows.
            if (t.a < 8192) continue;
            const float inv = 1.0f / static_cast<float>(t.a);
            Blend(row[xa + i], TintChannel(static_cast<float>(t.r) * inv, tr),
                  TintChannel(static_cast<float>(t.g) * inv, tg),
                  TintChannel(static_cast<float>(t.b) * inv, tb),
                  TintChannel(static_cast<float>(t.a) * (1.0f / 16384.0f), ta));
        }
    }
}

}  // namespace orbrail::sdl
