// The headless runner: sets the platform up the way the game program does (settings and overrides,
// seed, asset folder, engine, stored progress), then plays a checked script command by command on
// fixed frames of 1/fps seconds, as fast as the machine goes except while the game waits on the
// outside world (engine/time/outside_work.h). It starts the game on "Splash", or on
// the scene of a leading `scene` line; lines that only prepare the device (set, delete, clock) may
// come first and run before any scene loads.
// Prints "FAIL <line>: <expected> / <found>" per failure and "N passed, N failed" last.
// Depends on engine/core, engine/platform, engine/prefs, engine/scene_io and app/scenario_script.h.
#pragma once
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/scenario_script.h"
#include "engine/platform/scenario.h"

namespace engine {

class ScenarioRunner : public ScenarioContext {
public:
    static constexpr const char* StartScene = "Splash";
    static constexpr const char* ReplayScene = "InGame";  // --replay

    ScenarioRunner(RunnerOptions options, std::ostream& out, std::ostream& err);
    ~ScenarioRunner() override;

    // Settings file, --set overrides, seed, asset folder, engine, prefs. False when an override
    // names an unknown setting (the message is in `error`).
    bool setUp(std::string& error);
    // Loads the start scene (unless a `scene` line does it) and runs its first frame.
    void start(bool sceneLineFollows);
    // Plays the script, prints the summary, shuts the engine down. Exit status 0 or 1.
    int play(const Script& script);

    int passedCount() const { return passed_; }
    int failedCount() const { return failed_; }
    bool started() const { return started_; }

    // ScenarioContext
    Engine& engine() override { return *engine_; }
    int line() const override { return line_; }
    double fps() const override { return options_.fps; }
    void runFrames(long frames) override;
    void pass() override { ++passed_; }
    void fail(const std::string& expected, const std::string& found) override;
    std::size_t logMark() const override { return logMark_; }
    std::size_t journalMark() const override { return journalMark_; }
    void mark() override;

private:
    RunnerOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    std::unique_ptr<Engine> engine_;
    bool started_ = false;
    int line_ = 0;
    int passed_ = 0, failed_ = 0;
    std::size_t logMark_ = 0, journalMark_ = 0;
};

// The whole --headless --script path: read, check, set up, play. Returns the exit status.
int runScenarioFile(const RunnerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace engine
