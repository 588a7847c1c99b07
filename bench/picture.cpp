// Decoding the largest picture the game accepts (2048 x 2048 pixels, under the 4-MiB download
// cap), as the background thread does for a downloaded or cached picture: a PNG, a baseline
// JPEG and a progressive JPEG (the one libjpeg needs working memory for). Each reports the
// memory a decode takes at its peak: the process's resident high-water mark, reset before the
// runs, less what was resident then.

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "art/canvas.h"
#include "backend/sdl/png_file.h"
#include "engine/texture.h"

namespace {

using namespace orbrail;

constexpr int SIDE = 2048;

// A picture with smooth areas and fine detail, as a photograph has: a gradient, rings and a
// little noise, so that it compresses to a size a server could send.
std::vector<std::uint8_t> Pixels() {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(SIDE) * SIDE * 4);
    std::uint32_t noise = 12345;
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const std::size_t i = (static_cast<std::size_t>(y) * SIDE + x) * 4;
            const int ring = ((x - 1024) * (x - 1024) + (y - 1024) * (y - 1024)) >> 10;
            rgba[i] = static_cast<std::uint8_t>(x / 8 + (noise >> 30));
            rgba[i + 1] = static_cast<std::uint8_t>(y / 8);
            rgba[i + 2] = static_cast<std::uint8_t>(ring);
            rgba[i + 3] = 0xff;
        }
    }
    return rgba;
}

std::string PngPicture() {
    art::Image image(SIDE, SIDE);
    image.rgba = Pixels();
    const auto file = std::filesystem::temp_directory_path() /
                      ("orbrail-bench-picture-" + std::to_string(::getpid()) + ".png");
    sdl::SavePng(image, file.string());
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(file);
    return bytes;
}

std::string JpegPicture(bool progressive) {
    const std::vector<std::uint8_t> rgba = Pixels();
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = SIDE;
    cinfo.image_height = SIDE;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(SIDE * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::uint8_t* in =
            rgba.data() + static_cast<std::size_t>(cinfo.next_scanline) * SIDE * 4;
        for (int x = 0; x < SIDE; ++x)
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = in[x * 4 + c];
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

// A line of /proc/self/status ("VmRSS", "VmHWM") in MiB.
double StatusMiB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key + ":", 0) == 0)
            return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024;
    }
    return 0;
}

void Decode(benchmark::State& state, const std::string& bytes) {
    ::malloc_trim(0);  // the setup's freed pictures leave the resident size
    std::ofstream("/proc/self/clear_refs") << "5";  // the high-water mark starts again from now
    const double before = StatusMiB("VmRSS");
    for (auto _ : state) {
        std::string error;
        auto texture = DecodePicture(bytes, error);
        if (!texture) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(texture);
    }
    state.counters["file_MiB"] = static_cast<double>(bytes.size()) / (1 << 20);
    state.counters["decode_peak_MiB"] = StatusMiB("VmHWM") - before;
}

void BM_DecodeLargestPng(benchmark::State& state) {
    static const std::string bytes = PngPicture();
    Decode(state, bytes);
}
BENCHMARK(BM_DecodeLargestPng)->Unit(benchmark::kMillisecond);

void BM_DecodeLargestBaselineJpeg(benchmark::State& state) {
    static const std::string bytes = JpegPicture(false);
    Decode(state, bytes);
}
BENCHMARK(BM_DecodeLargestBaselineJpeg)->Unit(benchmark::kMillisecond);

void BM_DecodeLargestProgressiveJpeg(benchmark::State& state) {
    static const std::string bytes = JpegPicture(true);
    Decode(state, bytes);
}
BENCHMARK(BM_DecodeLargestProgressiveJpeg)->Unit(benchmark::kMillisecond);

}  // namespace
