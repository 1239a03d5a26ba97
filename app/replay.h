// The two command-line jobs over recorded runs:
//   --export-run LEVEL CLASS FILE  writes the level's stored ghost for the class, as it is stored
//   --replay FILE                  shows a run of such a file: the game starts on the level of the
//                                  run, with the run's vehicle class and vehicle, in a data folder
//                                  of its own (the player's progress is neither read nor changed),
//                                  and GhostRun plays the file from the follow camera
// Depends on app/command_line.h, app/scenario_runner.h, engine/prefs, game/play/ghost_run.h.
#pragma once
#include <iosfwd>
#include <string>

#include "app/command_line.h"

namespace engine {

// 0 written; 1 no readable ghost is stored; 2 the file cannot be written.
int exportRun(const RunnerOptions& options, std::ostream& out, std::ostream& err);

// Checks the run file and points `options` at a fresh data folder set up for it (removed by the
// destructor). False with a message on `err` when the file is not a run this game can show.
class ReplaySetUp {
public:
    ReplaySetUp() = default;
    ~ReplaySetUp();
    ReplaySetUp(const ReplaySetUp&) = delete;
    ReplaySetUp& operator=(const ReplaySetUp&) = delete;
    bool prepare(RunnerOptions& options, std::ostream& err);

private:
    std::string folder_;
};

// --headless --replay: plays the run through and says how and where it ended. 0 when it played
// to its end.
int runReplayHeadless(const RunnerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace engine
