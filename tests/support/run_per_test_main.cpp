// The tests' main: every test runs inside a run of its own (a GameRun whose scope is open
// from before the fixture is made until after it is gone), as one program run of the game
// does. So what a test binds for its run (settings, services, the clock) goes with the test,
// a test that restarts engines keeps one run across them, and a test with no engine still
// has a run to reach.
#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/game_run.h"

namespace {

// Suites that test which run is current start with none open, as a thread does.
bool StartsWithNoRun(std::string_view suite) {
    return suite == "GameRun" || suite == "RunServices";
}

class RunPerTest : public testing::EmptyTestEventListener {
  public:
    void OnTestStart(const testing::TestInfo& test) override {
        if (StartsWithNoRun(test.test_suite_name())) return;
        run_ = std::make_unique<orbrail::GameRun>();
        scope_ = std::make_unique<orbrail::GameRun::Scope>(*run_);
    }
    void OnTestEnd(const testing::TestInfo&) override {
        scope_.reset();
        run_.reset();
    }

  private:
    std::unique_ptr<orbrail::GameRun> run_;
    std::unique_ptr<orbrail::GameRun::Scope> scope_;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new RunPerTest);
    return RUN_ALL_TESTS();
}
