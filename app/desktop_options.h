// The desktop program's own options, taken out of the command line before the runner's parser
// sees the rest, so the headless options keep their exact meaning:
//   --window             play a --script in the window (frames drawn as they run)
//   --screenshot FILE    write a PNG of the window ...
//   --after SECONDS      ... after that much game time (default 3), then quit
//   --size WxH           window size (default 1280x720)
//   --fullscreen         start fullscreen (F11 toggles)
//   --no-vsync           do not wait for the display (benchmarks)
//   --no-browser         links are journalled but not opened (tests)
//   --font-dir DIR       where the DejaVu fonts are (default the system's)
//   --fixed-step         every frame advances 1/fps of game time, whatever the wall clock says
// Depends on app/runner_options.h.
#pragma once
#include <string>
#include <vector>

#include "app/runner_options.h"

namespace engine {

struct DesktopOptions {
    RunnerOptions runner;
    bool window = false;
    std::string screenshot;
    double after = 3;
    bool afterGiven = false;
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool openBrowser = true;
    bool fixedStep = false;
    std::string fontDir;  // empty: the system's DejaVu folder
    bool hidden = false;  // tests only: the window is not shown
};

// Splits the desktop options off `args` (they may appear anywhere) and parses the rest with the
// runner's parser. False with `error` set when either part is wrong.
bool parseDesktopArgs(const std::vector<std::string>& args, DesktopOptions& out, std::string& error);

// Whether the command line asks for the window: no --headless, and no --script unless --window
// is given (--demo plays itself in the window).
bool wantsWindow(const DesktopOptions& o);

std::string desktopUsage();

}  // namespace engine
