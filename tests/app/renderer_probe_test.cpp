// The kept answer of the renderer probe: a file that is not a sound small answer, a FIFO in
// its place included, is passed over at once (the child process is asked again) and never
// stops the window's start.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/window_run.h"
#include "support/fifo.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

TEST(RendererProbe, AHostileKeptAnswerIsPassedOver) {
    const TempFolder dir("orbrail_renderer_probe");
    const std::filesystem::path file = dir / std::string(RENDERER_PROBE_FILE);
    for (const char* text : {R"({"key": 5, "acceleratedOnCpu": true})",
                             R"({"key": null, "acceleratedOnCpu": true})",
                             R"({"key": ["1"], "acceleratedOnCpu": false})", "[]", "{"}) {
        std::ofstream(file) << text;
        EXPECT_FALSE(KeptRendererProbe(file)) << text;
    }
    std::ofstream(file) << R"({"acceleratedOnCpu": true, "key": ")" << std::string(8000, 'x')
                        << "\"}";
    EXPECT_FALSE(KeptRendererProbe(file)) << "larger than an answer";

    std::filesystem::remove(file);
    MakeFifo(file);
    ExpectReturnsPromptly(file, [&] { EXPECT_FALSE(KeptRendererProbe(file)); });
}

}  // namespace
}  // namespace orbrail
