// The game program. Only the headless side exists so far: scenario scripts (--script) and the demo
// (--demo, also what a plain start runs until the desktop window is built).
// Depends on app/runner_options.h, app/scenario_runner.h, app/demo.h.
#include <iostream>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/runner_options.h"
#include "app/scenario_runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::RunnerOptions options;
    std::string error;
    if (!engine::parseRunnerArgs(args, options, error)) {
        std::cerr << "zevrando: " << error << "\n\n" << engine::runnerUsage();
        return 2;
    }
    if (options.help) {
        std::cout << engine::runnerUsage();
        return 0;
    }
    if (!options.headless)
        std::cout << "zevrando: the desktop window is not built yet; running headless instead" << std::endl;
    if (!options.script.empty()) return engine::runScenarioFile(options, std::cout, std::cerr);
    return engine::runDemo(options, std::cout, std::cerr);
}
