// The game program: with no --headless it opens the desktop window (app/window_loader.h); the
// headless side plays scenario scripts (--script) and the demo (--demo); --export-run and
// --replay are the recorded runs' (app/replay.h).
// Depends on app/window_loader.h (the window module), app/command_line.h,
// app/demo.h.
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/demo.h"
#include "app/register_types.h"
#include "app/replay.h"
#include "app/window_loader.h"
#include "testkit/register_types.h"

int main(int argc, char** argv) {
    testkit::registerTypes();
    app::registerTypes();
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::DesktopOptions desktop;
    std::string error;
    if (!engine::parseDesktopArgs(args, desktop, error)) {
        std::cerr << "zevrando: " << error << "\n\n" << engine::runnerUsage() << engine::desktopUsage();
        return 2;
    }
    const engine::RunnerOptions& options = desktop.runner;
    if (options.help) {
        std::cout << engine::runnerUsage() << engine::desktopUsage();
        return 0;
    }
    if (options.exportRun) return engine::exportRun(options, std::cout, std::cerr);
    if (!options.replay.empty() && !engine::wantsWindow(desktop)) return engine::runReplayHeadless(options, std::cout, std::cerr);
    engine::ReplaySetUp replay;
    if (!options.replay.empty() && !replay.prepare(desktop.runner, std::cerr)) return 2;
    if (engine::wantsWindow(desktop)) return engine::runWindow(desktop, std::cout, std::cerr);
    return engine::runHeadless(options, std::cout, std::cerr);
}
