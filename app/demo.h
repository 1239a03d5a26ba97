// The headless demo (`zevrando --headless --demo`, what scripts/play runs): the game from its
// splash scene when the assets have one, else the engine's own demo scene, for about ten seconds
// of game time, printing what happens. Depends on app/runner_options.h.
#pragma once
#include <iosfwd>

#include "app/runner_options.h"

namespace engine {

int runDemo(const RunnerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace engine
