// The command line of the game program: the headless runner's options, the demo, help and the
// window's own options. The window options are taken out first (they may appear anywhere), so
// the headless options keep their exact meaning; both sets go through one parser.
//   --window             play a --script in the window (frames drawn as they run)
//   --screenshot FILE    write a PNG of the window ...
//   --after SECONDS      ... after that much game time (default 3), then quit
//   --size WxH           window size (default 1280x720)
//   --fullscreen         start fullscreen (F11 toggles)
//   --no-vsync           do not wait for the display (benchmarks)
//   --no-browser         links are journalled but not opened (tests)
//   --font-dir DIR       where the DejaVu fonts are (default the system's)
//   --fixed-step         every frame advances 1/fps of game time, whatever the wall clock says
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
    std::string replay;             // --replay FILE: play a shared run (in the window unless --headless)
    struct ExportRun {
        int level = 0;
        int vehicleClass = 0;
        std::string file;
    };
    bool exportRun = false;  // --export-run LEVEL CLASS FILE: write the stored ghost and end
    ExportRun exported;
};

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

// False with `error` set when the command line is wrong (unknown option, missing or bad value).
bool parseRunnerArgs(const std::vector<std::string>& args, RunnerOptions& out, std::string& error);

// Splits the desktop options off `args` and parses the rest as the runner's. False with `error`
// set when either part is wrong.
bool parseDesktopArgs(const std::vector<std::string>& args, DesktopOptions& out, std::string& error);

// Whether the command line asks for the window: no --headless, and no --script unless --window
// is given (--demo plays itself in the window).
bool wantsWindow(const DesktopOptions& o);

std::string runnerUsage();
std::string desktopUsage();

// $XDG_DATA_HOME/zevrando, else ~/.local/share/zevrando, else ./zevrando-data.
std::string defaultDataDir();
// The asset folder the build names (ZV_ASSET_DIR) when it exists, else ./assets.
std::string defaultAssetDir();

}  // namespace engine
