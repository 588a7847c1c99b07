// Frame time of the full board (two paths, 300 rolling marbles with shadows, effects and a
// text): the engine's whole frame with the SDL renderer drawing it, at the default window
// size and at twice that. "Software" draws with SDL's software renderer into memory (no
// display needed); "Default" draws with the renderer SDL picks for a window (needs a
// display, e.g. xvfb-run; skipped without one).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "app/window_scene.h"
#include "art/marble_shader.h"
#include "engine/engine.h"
#include "backend/sdl/font.h"
#include "backend/sdl/offscreen.h"
#include "backend/sdl/sdl_renderer.h"

namespace {

using namespace orbrail;

struct Board {
    Engine engine;
    sdl::SdlRenderer* renderer = nullptr;

    Board(SDL_Renderer* target, const std::shared_ptr<sdl::Fonts>& fonts,
          SDL_Surface* surface = nullptr) {
        auto r = std::make_unique<sdl::SdlRenderer>(target, fonts, surface);
        renderer = r.get();
        engine.SetRenderer(std::move(r));
        LevelChoice choice;
        choice.fullBoard = true;
        LoadWindowScene(engine, choice, 7);
        // Warm up: pictures drawn and uploaded, every marble on the board.
        for (int i = 0; i < 3; ++i)
            engine.Frame(1.0 / 60.0);
    }
    ~Board() { UnloadWindowScene(); }
};

void Report(benchmark::State& state, const Board& board, double shadeMs, double drawMs) {
    state.counters["sprites"] = board.renderer->LastFrame().sprites;
    state.counters["marbles"] = board.renderer->LastFrame().marbles;
    state.counters["shaded"] = board.renderer->LastFrame().shaded;  // of them, shaded anew
    const double frames = static_cast<double>(state.iterations());
    state.counters["shadeMs"] = shadeMs / frames;  // wall time of the marble shading
    state.counters["drawMs"] = drawMs / frames;    // wall time of the rest of the render
    // The last frame's CPU compositing (software renderer only).
    state.counters["compositeMs"] = board.renderer->LastFrame().compositeMs;
}

void BM_FullBoardSoftware(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = width * 16 / 9;
    sdl::TtfSession ttf;
    auto fonts = std::make_shared<sdl::Fonts>();
    sdl::Offscreen target(width, height);
    Board board(target.renderer(), fonts, target.surface());
    double shade = 0, draw = 0;
    for (auto _ : state) {
        board.engine.Frame(1.0 / 60.0);
        SDL_RenderFlush(target.renderer());
        shade += board.renderer->LastFrame().shadeMs;
        draw += board.renderer->LastFrame().drawMs;
    }
    Report(state, board, shade, draw);
}
BENCHMARK(BM_FullBoardSoftware)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond)->UseRealTime();

// One marble shaded on one thread, at its size in a 540- and a 1080-pixel-wide window.
void BM_ShadeMarble(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const art::MarbleShader shader(size);
    const art::MarbleLook look = *art::RollingMarbleLook("marble/Sphere2");
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    glm::quat turn(1, 0, 0, 0);
    const glm::quat step = glm::angleAxis(0.05f, glm::normalize(glm::vec3(0.2f, 1.0f, 0.1f)));
    for (auto _ : state) {
        turn = step * turn;
        shader.Shade(look, glm::mat3_cast(turn), true, pixels.data(), size * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["ns/pixel"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * size * size,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShadeMarble)->Arg(31)->Arg(62);

void BM_FullBoardDefault(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = width * 16 / 9;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 ||
        std::string(SDL_GetCurrentVideoDriver()) == "offscreen" ||
        std::string(SDL_GetCurrentVideoDriver()) == "dummy") {
        state.SkipWithError("no display: run under xvfb-run for the default renderer");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    SDL_Renderer* sdlRenderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (sdlRenderer == nullptr) {
        state.SkipWithError("no accelerated renderer");
        if (window) SDL_DestroyWindow(window);
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdlRenderer, &info);
    state.SetLabel(info.name);
    {
        sdl::TtfSession ttf;
        auto fonts = std::make_shared<sdl::Fonts>();
        Board board(sdlRenderer, fonts);
        double shade = 0, draw = 0;
        for (auto _ : state) {
            board.engine.Frame(1.0 / 60.0);
            SDL_RenderPresent(sdlRenderer);
            shade += board.renderer->LastFrame().shadeMs;
            draw += board.renderer->LastFrame().drawMs;
        }
        Report(state, board, shade, draw);
    }
    SDL_DestroyRenderer(sdlRenderer);
    SDL_DestroyWindow(window);
}
BENCHMARK(BM_FullBoardDefault)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
