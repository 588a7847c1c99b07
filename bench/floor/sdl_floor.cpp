// The floor the window's figures are held to: an empty SDL program that opens a window of
// the game's size with the software renderer on the window surface (as the game does on a
// display without a GPU), clears it and presents it 60 times a second.
//
//   bench_sdl_floor [SECONDS] [WIDTHxHEIGHT]
//
// prints {"floor":true,"frames":N,"cpuPercent":P,"frameMsMedian":M,"firstFrameMs":F} on
// standard output, F being the milliseconds from the program's start to its first frame
// shown (the floor of a start-up).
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
    SDL_Renderer* renderer =
        window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (renderer == nullptr) {
        std::fprintf(stderr, "bench_sdl_floor: %s\n", SDL_GetError());
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    std::vector<double> frameMs;
    double firstFrameMs = -1;
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    auto due = start;
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) {
        }
        const auto begin = Clock::now();
        SDL_SetRenderDrawColor(renderer, 24, 26, 34, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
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
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
