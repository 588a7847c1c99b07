/*
 * Turns a line-based text into timed input steps and plays them into Input as the clock passes
 * them. Parsing stops at the first bad line with an exception that carries origin and line number.
 * FeedInput relies on the ascending times the parser enforces, because it looks only at the next
 * step.
 */
#include "app/screenshot_script.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/camera.h"
#include "platform/input.h"

namespace orbrail {

std::vector<InputStep> ParseInputScript(const std::string& text, const std::string& origin) {
    std::vector<InputStep> steps;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    double last = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Throws on every call, so the code after a failed check can rely on the value.
        const auto fail = [&](const std::string& why) {
            throw std::runtime_error(origin + ":" + std::to_string(number) + ": " + why);
        };
        std::istringstream in(line);
        std::string first;
        // The line has already been counted, so numbers in messages match the file even after
        // blank lines and comments.
        if (!(in >> first) || first[0] == '#') continue;
        InputStep step;
        try {
            std::size_t used = 0;
            step.at = std::stod(first, &used);
            // stod stops at the first character it cannot use: "1.5s" uses 3 of 4 characters and
            // is refused. The throw lands in the catch below and gives the same message as a text
            // that is no number.
            if (used != first.size()) throw std::invalid_argument(first);
        } catch (const std::exception&) {
            fail("the time \"" + first + "\" is not a number of seconds");
        }
        // Written as a negation so that "nan", which stod accepts, is refused as well.
        if (!(step.at >= 0.0)) fail("the time must not be negative");
        // Equal times are allowed and keep their order in the file.
        if (step.at < last) fail("the times must not decrease");
        last = step.at;
        std::string verb;
        in >> verb;
        if (verb == "press" || verb == "move") {
            step.kind = verb == "press" ? InputStep::Kind::Press : InputStep::Kind::Move;
            if (!(in >> step.world.x >> step.world.y)) fail(verb + " needs the world point x y");
        } else if (verb == "release") {
            step.kind = InputStep::Kind::Release;
        } else if (verb == "key") {
            step.kind = InputStep::Kind::Key;
            if (!(in >> step.key)) fail("key needs a key name");
        } else {
            fail("unknown step \"" + verb + "\" (press, move, release or key)");
        }
        std::string extra;
        if (in >> extra) fail("unexpected \"" + extra + "\" at the end of the line");
        steps.push_back(step);
    }
    return steps;
}

std::vector<InputStep> ReadInputScript(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot read the input script");
    std::stringstream text;
    text << in.rdbuf();
    return ParseInputScript(text.str(), file.string());
}

void FeedInput(const std::vector<InputStep>& steps, std::size_t& next, double seconds) {
    // The small tolerance makes a step at 0.3 due even if summed frame times come to
    // 0.29999999999. Several steps may be fed in one call; `next` belongs to the caller and must
    // start at 0.
    while (next < steps.size() && steps[next].at <= seconds + 1e-9) {
        const InputStep& s = steps[next++];
        switch (s.kind) {
            case InputStep::Kind::Press:
                // The position is set before the press, so that the press happens at the new
                // point. The camera is asked at feeding time, not at parsing time.
                Input::SetPointerPosition(Camera::main().WorldToScreen({s.world, 0.0f}));
                Input::PressPointer();
                break;
            case InputStep::Kind::Move:
                Input::SetPointerPosition(Camera::main().WorldToScreen({s.world, 0.0f}));
                break;
            case InputStep::Kind::Release:
                Input::ReleasePointer();
                break;
            case InputStep::Kind::Key:
                Input::PressKey(s.key);
                break;
        }
    }
}

}  // namespace orbrail
