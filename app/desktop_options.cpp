// Desktop command-line options (see desktop_options.h).
#include "app/desktop_options.h"

#include <charconv>
#include <cmath>

namespace engine {

namespace {

// Reads the whole string as a number. from_chars stops at the first character it can't use, so the
// test of p against e is what turns down "3s". It also accepts "inf" and "nan", and a NaN would
// pass both range comparisons, hence isfinite. The result is written only on success, so a bad
// value leaves the caller's default in place.
bool parseSeconds(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    double v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    if (b == e || ec != std::errc() || p != e || !std::isfinite(v) || v < 0 || v > 86400) return false;
    out = v;
    return true;
}

// Splits at the first 'x': "1280x720" gives 1280 and 720, while "1280x720x2" fails because the
// second part is "720x2". The width is stored before the height is checked, so after false neither
// number may be used.
bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    auto num = [](const std::string& t, int& out) {
        const char* b = t.data();
        const char* e = b + t.size();
        auto [p, ec] = std::from_chars(b, e, out);
        // A number too large for int is reported through ec, so it is refused and not wrapped.
        return b != e && ec == std::errc() && p == e && out >= 1 && out <= 16384;
    };
    return num(s.substr(0, x), w) && num(s.substr(x + 1), h);
}

}  // namespace

// Starts from fresh defaults, so nothing from an earlier call survives. After false, `out` may be
// half filled and only `error` is meaningful.
bool parseDesktopArgs(const std::vector<std::string>& args, DesktopOptions& out, std::string& error) {
    out = DesktopOptions{};
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moving i past the value keeps the loop from reading that value as an option on its next
        // turn.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--window") out.window = true;
        else if (a == "--fullscreen") out.fullscreen = true;
        else if (a == "--no-vsync") out.vsync = false;
        else if (a == "--no-browser") out.openBrowser = false;
        else if (a == "--fixed-step") out.fixedStep = true;
        else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
            // An empty name must be refused here, because an empty screenshot field means "none
            // asked for" in the check after the loop.
            if (out.screenshot.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
        } else if (a == "--after") {
            if (!value(v)) return false;
            if (!parseSeconds(v, out.after)) {
                error = "--after needs a number of seconds from 0 to 86400, found \"" + v + "\"";
                return false;
            }
            // Needed because a typed "--after 3" can't be told from the default by its value
            // alone.
            out.afterGiven = true;
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (!parseSize(v, out.width, out.height)) {
                error = "--size needs WIDTHxHEIGHT, found \"" + v + "\"";
                return false;
            }
        } else if (a == "--font-dir") {
            if (!value(out.fontDir)) return false;
        } else {
            // The value of a runner option lands here on the next turn, so "--seed 5" reaches the
            // runner's parser as the same two strings in the same order.
            rest.push_back(a);
        }
    }
    if (!parseRunnerArgs(rest, out.runner, error)) return false;
    // Checked after the loop so that the options may come in either order: "--after 5 --screenshot
    // a.png" is accepted.
    if (out.afterGiven && out.screenshot.empty()) {
        error = "--after goes with --screenshot FILE";
        return false;
    }
    // headless is filled in by parseRunnerArgs, so this test has to follow that call.
    if (out.window && out.runner.headless) {
        error = "--window and --headless cannot be used together";
        return false;
    }
    return true;
}

// The tests run in order of precedence: headless or help rules the window out even for a caller
// that set `window` itself.
bool wantsWindow(const DesktopOptions& o) {
    if (o.runner.headless || o.runner.help) return false;
    if (o.window) return true;
    return o.runner.script.empty();
}

// The defaults in this text (3 seconds, 1280x720) are typed by hand and have to be changed
// together with those in DesktopOptions.
std::string desktopUsage() {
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
           "  Keys: arrows or WASD drive, space handbrake, shift boost, Escape back, F11 fullscreen.\n"
           "  Mouse or touch press the buttons on screen (hold the pedals). A game controller:\n"
           "  triggers gas and brake, left stick steers, A clicks, B goes back, X handbrake,\n"
           "  right shoulder boost, the d-pad moves between buttons.\n";
}

}  // namespace engine
