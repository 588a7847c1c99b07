// An input script: read, and every event read back from the line it is recorded as.
#include <sstream>

#include "fuzz_input.h"
#include "play/script.h"

// Parses the input as a script, then takes each event through ScriptLine and back through
// ParseScript and compares the two. A ScriptError on the input ends the run quietly, but on a
// recorded line it is a broken property.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbrail;
    std::vector<ScriptEvent> events;
    try {
        std::istringstream in{std::string(fuzz::Text(data, size))};
        events = ParseScript(in, "fuzz.jsonl");
    } catch (const ScriptError&) {
        return 0;
    }
    for (const ScriptEvent& e : events) {
        std::istringstream line(ScriptLine(e));
        std::vector<ScriptEvent> again;
        try {
            again = ParseScript(line, "recorded.jsonl");
        } catch (const ScriptError&) {
            fuzz::Broken("a recorded event does not read back");
        }
        // The size is tested first, so again[0] is not touched when the line gave no event.
        // Positions are compared exactly, so the recorded text may not round them.
        if (again.size() != 1 || again[0].Tick() != e.Tick() || again[0].kind != e.kind ||
            again[0].x != e.x || again[0].y != e.y || again[0].key != e.key ||
            again[0].current != e.current || again[0].next != e.next ||
            again[0].item != e.item) {
            fuzz::Broken("a recorded event reads back as another");
        }
    }
    return 0;
}
