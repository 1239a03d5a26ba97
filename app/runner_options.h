// The command line of the game program: headless runner options, the demo, help.
// Parsing is kept apart from main() so tests and the benchmark drive the same path.
// Depends on the standard library only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct RunnerOptions {
    bool headless = false;
    bool demo = false;
    bool help = false;
    bool verbose = false;
    std::string script;
    std::string dataDir;  // empty: defaultDataDir()
    std::string assets;   // empty: the build's asset folder, else ./assets
    std::uint32_t seed = 1;
    double fps = 60;
    std::vector<std::string> sets;  // "key=value", applied in order over the settings file
};

// False with `error` set when the command line is wrong (unknown option, missing or bad value).
bool parseRunnerArgs(const std::vector<std::string>& args, RunnerOptions& out, std::string& error);

std::string runnerUsage();

// $XDG_DATA_HOME/zevrando, else ~/.local/share/zevrando, else ./zevrando-data.
std::string defaultDataDir();
// The asset folder the build names (ZV_ASSET_DIR) when it exists, else ./assets.
std::string defaultAssetDir();

}  // namespace engine
