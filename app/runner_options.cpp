// Command-line parsing of the game program (see runner_options.h).
#include "app/runner_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace engine {

namespace {

// Accepts plain decimal digits only: from_chars takes no leading space or plus sign, and no minus
// for an unsigned type. Parsing into a wider type lets 4294967296 be read in full and refused by
// the range test instead of wrapping to 0. `out` changes only on success.
bool parseUint32(const std::string& s, std::uint32_t& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    unsigned long long v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    if (b == e || ec != std::errc() || p != e || v > 0xFFFFFFFFull) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

bool parseFps(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    double v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    // from_chars also reads "inf" and "nan". A NaN passes both range comparisons, since each of
    // them is false for it, so the isfinite test is what stops it. "59.94" is accepted, while
    // "0.5" and "60x" are refused.
    if (b == e || ec != std::errc() || p != e || !std::isfinite(v) || v < 1 || v > 10000) return false;
    out = v;
    return true;
}

}  // namespace

// Starts from default options, so nothing carries over from an earlier call. Parsing stops at the
// first error and `out` then holds whatever was read up to there, so use it only after true. When
// an option is repeated the last value wins, except --set, which collects them all.
bool parseRunnerArgs(const std::vector<std::string>& args, RunnerOptions& out, std::string& error) {
    out = RunnerOptions{};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word as it stands, even one that starts with dashes, and moves `i` past
        // it so the loop does not read it as an option. `a` still refers to the option itself,
        // which the message needs.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") out.headless = true;
        else if (a == "--demo") out.demo = true;
        else if (a == "--help" || a == "-h") out.help = true;
        else if (a == "--verbose" || a == "-v") out.verbose = true;
        else if (a == "--script") {
            if (!value(out.script)) return false;
        } else if (a == "--data-dir") {
            if (!value(out.dataDir)) return false;
            if (out.dataDir.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
        } else if (a == "--assets") {
            if (!value(out.assets)) return false;
            if (out.assets.empty()) {
                error = "--assets needs a folder";
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!parseUint32(v, out.seed)) {
                error = "--seed needs a whole number from 0 to 4294967295, found \"" + v + "\"";
                return false;
            }
        } else if (a == "--fps") {
            if (!value(v)) return false;
            if (!parseFps(v, out.fps)) {
                error = "--fps needs a number from 1 to 10000, found \"" + v + "\"";
                return false;
            }
        } else if (a == "--set") {
            if (!value(v)) return false;
            // The search for '=' comes first, so front() is never called on an empty string.
            // "key=" passes with an empty value, while "=value" has no key and is refused. Whether
            // the key exists is decided later, when ScenarioRunner::setUp applies the override.
            if (v.find('=') == std::string::npos || v.front() == '=') {
                error = "--set needs key=value, found \"" + v + "\"";
                return false;
            }
            out.sets.push_back(v);
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    // Help skips the combination checks below, so --help with both --script and --demo still
    // succeeds. The loop has already run to its end by now, so an unknown option beside --help
    // remains an error.
    if (out.help) return true;
    if (!out.script.empty() && out.demo) {
        error = "--script and --demo cannot be used together";
        return false;
    }
    // Without a window there is nothing to drive the game but a script or the demo, so one of them
    // is required.
    if (out.headless && out.script.empty() && !out.demo) {
        error = "--headless needs --script FILE or --demo";
        return false;
    }
    return true;
}

// The default folders are worked out when the text is built, so the help shows the paths that
// apply in the current environment.
std::string runnerUsage() {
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

// A variable that is set but empty counts as unset; otherwise the path would begin at the file
// system root. With XDG_DATA_HOME=/data the result is /data/zevrando. The folder is only named
// here, not created.
std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/zevrando";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/zevrando";
    return "zevrando-data";
}

std::string defaultAssetDir() {
#ifdef ZV_ASSET_DIR
    std::error_code ec;
    // Checked at run time because the folder named by the build may not exist on the machine that
    // runs the program. The `ec` overload turns a failed lookup into false instead of an
    // exception.
    if (std::filesystem::is_directory(ZV_ASSET_DIR, ec)) return ZV_ASSET_DIR;
#endif
    return "assets";
}

}  // namespace engine
