// The headless demo (`zevrando --headless --demo`, what scripts/play runs without a display): the
// game playing itself from its splash scene (the autopilot's demo) for two and a half minutes of
// game time when the assets have one, else the engine's own demo scene for ten seconds, printing
// what happens. Depends on app/command_line.h.
#pragma once
#include <iosfwd>

#include "app/command_line.h"

namespace engine {

int runDemo(const RunnerOptions& options, std::ostream& out, std::ostream& err);

// Without a window: the script when the command line names one, else the demo.
int runHeadless(const RunnerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace engine
