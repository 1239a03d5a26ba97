// The window front end lives in its own module, libzevrando-desktop.so beside the program, so a
// headless run (tests, automation, the soak) never loads SDL, OpenGL, the sound servers and the
// rest of the window stack: that alone took more than the runner's start-up budget.
// runWindow loads the module and hands it the command line; when it cannot be loaded it says why
// and runs headless, as for a machine without a display.
// Depends on app/command_line.h, app/demo.h, the platform log, libdl.
#pragma once
#include <iosfwd>

#include "app/command_line.h"

namespace engine {

// The module's entry point, exported with C linkage so it can be found by name.
using RunDesktopEntry = int (*)(const DesktopOptions*, std::ostream*, std::ostream*);
inline constexpr const char* kRunDesktopEntry = "zevrando_run_desktop";
inline constexpr const char* kDesktopModule = "libzevrando-desktop.so";

int runWindow(const DesktopOptions& options, std::ostream& out, std::ostream& err);

}  // namespace engine
