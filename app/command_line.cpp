// The game program's command line (see command_line.h): one parser over two tables of options.
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <type_traits>

namespace engine {

namespace {

// A number written in full (nothing before or after it) from lo to hi.
template <class N>
bool parseNumber(const std::string& s, N lo, N hi, N& out) {
    // from_chars reads no leading spaces and no plus sign, and stops at the first character it
    // cannot use. Comparing p with the end turns such a stop into a failure: "12a" parses 12 but
    // leaves p at the 'a'.
    const char* b = s.data();
    const char* e = b + s.size();
    N v{};
    auto [p, ec] = std::from_chars(b, e, v);
    if (b == e || ec != std::errc() || p != e || v < lo || v > hi) return false;
    if constexpr (std::is_floating_point_v<N>) {
        // A NaN passes the range test above, since each comparison with it is false, so it has to
        // be turned away here.
        if (!std::isfinite(v)) return false;
    }
    // Written only on success, so a bad value leaves the caller's default in place.
    out = v;
    return true;
}

bool parseSize(const std::string& s, int& w, int& h) {
    // Splits at the first 'x': "1280x720" gives "1280" and "720". A second 'x' stays in the height
    // part and makes it fail, as in "1x2x3". The width is stored before the height is parsed, so
    // "800xabc" answers false with w already 800.
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    return parseNumber(s.substr(0, x), 1, 16384, w) && parseNumber(s.substr(x + 1), 1, 16384, h);
}

// One option: a flag (apply gets an empty value) or an option taking the next word as its value.
// apply answers false with `error` set when the value is wrong.
struct Option {
    // Compared with the whole word, dashes included. The pointer is not owned; the tables here
    // pass string literals.
    const char* name;
    const char* alias;  // the short form, or null
    // When true, applyOptions consumes the following word as well, and refuses the command line if
    // there is none.
    bool takesValue;
    std::function<bool(const std::string& value, std::string& error)> apply;
};

// The lambda keeps a reference to `target`, so a table must not outlive the options struct it
// fills. `to` lets an option switch something off: --no-vsync stores false in vsync.
Option flag(const char* name, const char* alias, bool& target, bool to = true) {
    return {name, alias, false, [&target, to](const std::string&, std::string&) { target = to; return true; }};
}

// A text value; `emptyError` (when given) is the message for an empty one.
Option text(const char* name, std::string& target, const char* emptyError = nullptr) {
    // Without `emptyError` an empty word is accepted, so --script "" leaves the script empty, just
    // as if the option had not been given.
    return {name, nullptr, true, [&target, emptyError](const std::string& v, std::string& error) {
                if (emptyError && v.empty()) {
                    error = emptyError;
                    return false;
                }
                target = v;
                return true;
            }};
}

// Applies the options of `table` found in `args`. Other words go to `rest`, or are an unknown
// option when `rest` is null.
bool applyOptions(const std::vector<std::string>& args, const std::vector<Option>& table,
                  std::vector<std::string>* rest, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The whole word must match, so "--seed=5" is not found; the value has to be a separate
        // word.
        auto o = std::find_if(table.begin(), table.end(),
                              [&](const Option& t) { return a == t.name || (t.alias && a == t.alias); });
        if (o == table.end()) {
            if (!rest) {
                error = "unknown option \"" + a + "\"";
                return false;
            }
            // Words are passed on in order, values included. From "--seed 7 --size 800x600" the
            // desktop table takes the last two, and `rest` becomes "--seed 7" for the runner's
            // table.
            rest->push_back(a);
            continue;
        }
        std::string v;
        if (o->takesValue) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // Moving i past the value keeps it from being looked up as an option itself. The word
            // is taken as it is, even when it begins with dashes.
            v = args[++i];
        }
        // Options take effect as they are met: a repeated one overwrites the earlier value, and an
        // error leaves the earlier ones applied.
        if (!o->apply(v, error)) return false;
    }
    return true;
}

}  // namespace

bool parseRunnerArgs(const std::vector<std::string>& args, RunnerOptions& out, std::string& error) {
    // Starts from the defaults, so nothing from an earlier parse into the same struct survives.
    out = RunnerOptions{};
    const std::vector<Option> table = {
        flag("--headless", nullptr, out.headless),
        flag("--demo", nullptr, out.demo),
        flag("--help", "-h", out.help),
        flag("--verbose", "-v", out.verbose),
        text("--script", out.script),
        text("--data-dir", out.dataDir, "--data-dir needs a folder"),
        text("--assets", out.assets, "--assets needs a folder"),
        {"--seed", nullptr, true,
         [&out](const std::string& v, std::string& error) {
             // An unsigned from_chars accepts no minus sign, so "-1" fails, and 4294967296 fails
             // as out of range instead of wrapping to 0.
             if (parseNumber(v, std::uint32_t{0}, std::numeric_limits<std::uint32_t>::max(), out.seed)) return true;
             error = "--seed needs a whole number from 0 to 4294967295, found \"" + v + "\"";
             return false;
         }},
        {"--fps", nullptr, true,
         [&out](const std::string& v, std::string& error) {
             // The lower bound matters beyond this parser: frames last 1/fps seconds, and the demo
             // runs fps cut to a whole number of frames per report, which must be at least 1 for
             // its loop to advance.
             if (parseNumber(v, 1.0, 10000.0, out.fps)) return true;
             error = "--fps needs a number from 1 to 10000, found \"" + v + "\"";
             return false;
         }},
        {"--set", nullptr, true,
         [&out](const std::string& v, std::string& error) {
             // An empty word has no '=', so the first test stops it before front() is called. "=5"
             // is refused for want of a key, while "key=" passes with an empty value.
             if (v.find('=') == std::string::npos || v.front() == '=') {
                 error = "--set needs key=value, found \"" + v + "\"";
                 return false;
             }
             // Repeats are kept, not merged, and stay in command-line order.
             out.sets.push_back(v);
             return true;
         }},
    };
    // With no `rest`, a word neither table knows becomes an error here, also for words handed over
    // by parseDesktopArgs.
    if (!applyOptions(args, table, nullptr, error)) return false;
    // Help skips the combination checks below, so "--headless --help" is accepted; unknown options
    // and bad values have already failed above.
    if (out.help) return true;
    if (!out.script.empty() && out.demo) {
        error = "--script and --demo cannot be used together";
        return false;
    }
    // Without a window there must be something to play: a script or the demo.
    if (out.headless && out.script.empty() && !out.demo) {
        error = "--headless needs --script FILE or --demo";
        return false;
    }
    return true;
}

bool parseDesktopArgs(const std::vector<std::string>& args, DesktopOptions& out, std::string& error) {
    // Resets the runner's part too.
    out = DesktopOptions{};
    const std::vector<Option> table = {
        flag("--window", nullptr, out.window),
        flag("--fullscreen", nullptr, out.fullscreen),
        flag("--no-vsync", nullptr, out.vsync, false),
        flag("--no-browser", nullptr, out.openBrowser, false),
        flag("--fixed-step", nullptr, out.fixedStep),
        text("--screenshot", out.screenshot, "--screenshot needs a file name"),
        {"--after", nullptr, true,
         [&out](const std::string& v, std::string& error) {
             if (!parseNumber(v, 0.0, 86400.0, out.after)) {
                 error = "--after needs a number of seconds from 0 to 86400, found \"" + v + "\"";
                 return false;
             }
             // Tells an explicit "--after 3" from the default of 3. The check below and the timing
             // of a script's screenshot both depend on the difference.
             out.afterGiven = true;
             return true;
         }},
        {"--size", nullptr, true,
         [&out](const std::string& v, std::string& error) {
             if (parseSize(v, out.width, out.height)) return true;
             error = "--size needs WIDTHxHEIGHT, found \"" + v + "\"";
             return false;
         }},
        text("--font-dir", out.fontDir),
    };
    std::vector<std::string> rest;
    // The window's options are taken out first and what is left is parsed as the runner's. A bad
    // window value is therefore reported before a mistake in the runner's options, whatever their
    // order on the command line.
    if (!applyOptions(args, table, &rest, error)) return false;
    if (!parseRunnerArgs(rest, out.runner, error)) return false;
    // These checks need both halves parsed, so they come last.
    if (out.afterGiven && out.screenshot.empty()) {
        error = "--after goes with --screenshot FILE";
        return false;
    }
    if (out.window && out.runner.headless) {
        error = "--window and --headless cannot be used together";
        return false;
    }
    return true;
}

// Examples: no options or --demo alone gives true, --script FILE alone gives false, and --window
// --script FILE gives true.
bool wantsWindow(const DesktopOptions& o) {
    if (o.runner.headless || o.runner.help) return false;
    if (o.window) return true;
    return o.runner.script.empty();
}

std::string runnerUsage() {
    // Built at each call because the default folders depend on the environment and the disk. The
    // other defaults are plain text here, so a change to seed or fps in RunnerOptions must be
    // repeated in this text.
    return "usage: zevrando --headless --script FILE [--data-dir DIR] [--seed N] [--fps N] [--set key=value]...\n"
           "                [--assets DIR] [--verbose]\n"
           "       zevrando --headless --demo [--data-dir DIR] [--seed N] [--assets DIR]\n"
           "       zevrando --help\n"
           "\n"
           "  --headless        run without a window (tests, automation, the demo)\n"
           "  --script FILE     play a scenario script; prints \"FAIL <line>: ...\" for each failure and\n"
           "                    \"N passed, N failed\" last. Exit 0: all passed, 1: a failure, 2: a bad script\n"
           "                    or command line\n"
           "  --demo            the game plays itself: the autopilot signs in, picks levels and rides them.\n"
           "                    With --headless it runs for two and a half minutes of game time (the\n"
           "                    engine demo scene for ten seconds when the game has no splash scene)\n"
           "  --data-dir DIR    where the stored progress lives (default " + defaultDataDir() + ")\n"
           "  --assets DIR      the asset folder (default " + defaultAssetDir() + ")\n"
           "  --seed N          seed of the random numbers (default 1)\n"
           "  --fps N           frames per second of game time (default 60); frames run as fast as they can\n"
           "  --set key=value   override a setting of config/settings.toml (repeatable)\n"
           "  --verbose         echo script lines and journal lines as they happen\n";
}

std::string defaultDataDir() {
    // A variable that is set but empty counts as unset. With XDG_DATA_HOME=/d the result is
    // /d/zevrando.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/zevrando";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/zevrando";
    // Relative, so it depends on the working directory.
    return "zevrando-data";
}

std::string defaultAssetDir() {
#ifdef ZV_ASSET_DIR
    std::error_code ec;
    // The error_code overload answers false where the other one would throw, so a folder that
    // cannot be examined falls through to "assets".
    if (std::filesystem::is_directory(ZV_ASSET_DIR, ec)) return ZV_ASSET_DIR;
#endif
    return "assets";
}

std::string desktopUsage() {
    // Has no "usage:" of its own: the indent lines up with the runner's usage, which it continues.
    // The sizes and times quoted repeat the defaults in DesktopOptions.
    return "       zevrando [--data-dir DIR] [--seed N] [--assets DIR] [--set key=value]... [window options]\n"
           "       zevrando --demo [window options]   (the game plays itself in the window)\n"
           "       zevrando --window --script FILE [window options]\n"
           "\n"
           "  With no --headless the game opens its window (when there is no display it says so and\n"
           "  runs the headless demo). Window options:\n"
           "  --window          play --script FILE in the window, drawing every frame\n"
           "  --screenshot FILE write a PNG of the window after --after SECONDS of game time\n"
           "                    (default 3), then quit\n"
           "  --size WxH        window size in pixels (default 1280x720)\n"
           "  --fullscreen      start fullscreen (F11 toggles)\n"
           "  --no-vsync        do not wait for the display between frames\n"
           "  --fixed-step      every frame advances 1/fps of game time\n"
           "  --no-browser      record links in the journal without opening a browser\n"
           "  --font-dir DIR    the folder of the DejaVu fonts (default /usr/share/fonts/truetype/dejavu)\n"
           "\n"
           "  Keys: arrows or WASD drive, space handbrake, shift boost, Escape back, F11 fullscreen;\n"
           "  gear lever 1 or P park, 2 or R reverse, 3 drive. In the menus the arrows and Tab /\n"
           "  Shift+Tab move the focus, Enter or Space press the focused button.\n"
           "  Mouse or touch press the buttons on screen (hold the pedals). A game controller:\n"
           "  triggers gas and brake, left stick steers, A clicks, B goes back, X handbrake,\n"
           "  right shoulder boost, the d-pad moves between buttons.\n";
}

}  // namespace engine
