// Writes the game's icon: three marbles of the game's colours in a triangle on a dark
// rounded square, drawn by the game's own art. Usage: orbrail_icon OUT.png [SIZE]
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "art/canvas.h"
#include "art/picture_art.h"
#include "backend/sdl/png_file.h"

namespace {

// Straight-alpha "over" of `top` onto `base` at (x, y).
void Over(orbrail::art::Image& base, const orbrail::art::Image& top, int x, int y) {
    for (int j = 0; j < top.height; ++j) {
        for (int i = 0; i < top.width; ++i) {
            const int bx = x + i, by = y + j;
            if (bx < 0 || by < 0 || bx >= base.width || by >= base.height) continue;
            const std::uint8_t* s = top.Pixel(i, j);
            std::uint8_t* d = base.Pixel(bx, by);
            const float sa = s[3] / 255.0f, da = d[3] / 255.0f;
            const float oa = sa + da * (1.0f - sa);
            for (int c = 0; c < 3; ++c) {
                const float v = oa > 0.0f ? (s[c] * sa + d[c] * da * (1.0f - sa)) / oa : 0.0f;
                d[c] = static_cast<std::uint8_t>(v + 0.5f);
            }
            d[3] = static_cast<std::uint8_t>(oa * 255.0f + 0.5f);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: orbrail_icon OUT.png [SIZE]\n";
        return 2;
    }
    const int size = argc > 2 ? std::atoi(argv[2]) : 256;
    if (size < 16 || size > 1024) {
        std::cerr << "orbrail_icon: SIZE must be 16..1024\n";
        return 2;
    }
    try {
        using namespace orbrail::art;
        PictureOptions options;
        Image icon = DrawPicture("ui/Panel", size, size, options);
        const int m = size * 46 / 100;  // one marble's width
        Over(icon, DrawPicture("marble/Sphere1", m, m, options), size / 2 - m / 2, size * 8 / 100);
        Over(icon, DrawPicture("marble/Sphere3", m, m, options), size * 6 / 100, size * 46 / 100);
        Over(icon, DrawPicture("marble/Sphere4", m, m, options), size * 48 / 100, size * 46 / 100);
        orbrail::sdl::SavePng(icon, argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "orbrail_icon: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
