// The floor the window's figures are held to: an empty SDL program that opens a window of
// the game's size with the software renderer on the window surface (as the game does on a
// display without a GPU), clears it and presents it 60 times a second.
//
//   bench_sdl_floor [SECONDS] [WIDTHxHEIGHT] [RECTS[xSIDE]]
//
// prints {"floor":true,"frames":N,"cpuPercent":P,"frameMsMedian":M,"firstFrameMs":F} on
// standard output, F being the milliseconds from the program's start to its first frame
// shown (the floor of a start-up). With RECTS it is the floor of a frame that shows only
// what changed: nothing is cleared, RECTS squares of SIDE x SIDE pixels (32 unless given)
// of the window surface are filled anew and only they are shown
// (SDL_UpdateWindowSurfaceRects); with 0 it only takes the events and keeps the 60 Hz,
// which every frame pays whatever it draws.
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Taken while the program's statics are made, before main.
const auto PROGRAM_START = std::chrono::steady_clock::now();

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    int width = 540, height = 960;
    if (argc > 2) std::sscanf(argv[2], "%dx%d", &width, &height);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_sdl_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_SHOWN);
    int rects = -1, side = 32;
    if (argc > 3 && std::sscanf(argv[3], "%dx%d", &rects, &side) < 1) rects = -1;
    side = std::clamp(side, 1, std::min(width, height));
    SDL_Renderer* renderer = window != nullptr && rects < 0
                                 ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)
                                 : nullptr;
    SDL_Surface* surface = window != nullptr && rects >= 0 ? SDL_GetWindowSurface(window) : nullptr;
    if (renderer == nullptr && surface == nullptr) {
        std::fprintf(stderr, "bench_sdl_floor: %s\n", SDL_GetError());
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    std::vector<double> frameMs;
    std::vector<SDL_Rect> squares;
    double firstFrameMs = -1;
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    auto due = start;
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) {
        }
        const auto begin = Clock::now();
        if (renderer != nullptr) {
            SDL_SetRenderDrawColor(renderer, 24, 26, 34, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        } else if (rects > 0) {
            // Squares spread over the window, a new shade each frame.
            squares.clear();
            for (int i = 0; i < rects; ++i)
                squares.push_back(SDL_Rect{(i * 37) % std::max(1, width - side),
                                           (i * 53) % std::max(1, height - side), side, side});
            const Uint32 shade = 0xff000000u | static_cast<Uint32>(frameMs.size() * 0x010203u);
            for (const SDL_Rect& r : squares)
                SDL_FillRect(surface, &r, shade);
            SDL_UpdateWindowSurfaceRects(window, squares.data(), rects);
        }
        if (firstFrameMs < 0)
            firstFrameMs =
                std::chrono::duration<double, std::milli>(Clock::now() - PROGRAM_START).count();
        frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        due += period;
        std::this_thread::sleep_until(due);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(frameMs.begin(), frameMs.end());
    std::printf(
        "{\"floor\":true,\"frames\":%zu,\"cpuPercent\":%.2f,\"frameMsMedian\":%.3f,"
        "\"firstFrameMs\":%.1f}\n",
        frameMs.size(), 100.0 * (CpuSeconds() - cpuStart) / wall,
        frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 2], firstFrameMs);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
