// The headless real-time factor: a bot-played level from its first frame to its end, as
// `orbrail --headless --level N --seed 1 --autoplay --until-end` plays it (set-up included,
// process start-up not). The counter `realtime` is game seconds played per wall second, on
// the one thread the play runs on.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/headless_runner.h"
#include "engine/time.h"

namespace orbrail {
namespace {

void BM_HeadlessLevel(benchmark::State& state) {
    HeadlessRunOptions options;
    options.level = static_cast<int>(state.range(0));
    options.seed = 1;
    options.frames = 100000;
    options.untilEnd = true;
    options.autoplay = true;
    double gameSeconds = 0.0;
    int frames = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        if (RunHeadlessLevel(options, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        // The last line is the summary.
        std::string text = out.str();
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        const auto summary = nlohmann::json::parse(text.substr(text.find_last_of('\n') + 1));
        frames = summary.at("frames").get<int>();
        gameSeconds += static_cast<double>(frames) * static_cast<double>(Time::HEADLESS_FRAME_TICKS) /
                       static_cast<double>(Time::TICKS_PER_SECOND);
    }
    state.counters["frames"] = frames;
    state.counters["realtime"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_HeadlessLevel)->Arg(1)->Arg(10)->Arg(30)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orbrail
