// The motorbike kit's scenario commands, for its touch drag areas:
//   drag X1 Y1 X2 Y2 SECONDS [finger]
//       the mouse's left button (or a finger) goes down at (X1, Y1) in canvas units, moves in a
//       straight line to (X2, Y2), arriving after SECONDS, and is lifted in the frame after
//   stick X Y
//       a game controller's stick held at (X, Y), -1 .. 1 each (x right, y up); `stick 0 0` lets go
// Depends on engine/input, engine/platform/scenario.h, touch_drag_area.h.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/platform/scenario.h"
#include "kits/motorbike/touch_drag_area.h"

namespace kits {

namespace {

using Args = std::vector<std::string>;

bool numbers(const Args& a, std::size_t from, std::size_t n, double* out) {
    for (std::size_t i = 0; i < n; ++i)
        if (from + i >= a.size() || engine::isQuotedWord(a[from + i]) || !engine::parseScenarioNumber(a[from + i], out[i]))
            return false;
    return true;
}

std::string checkDrag(const Args& a) {
    double v[5];
    if ((a.size() == 5 || (a.size() == 6 && a[5] == "finger")) && numbers(a, 0, 5, v) && v[4] >= 0 && v[4] <= 600)
        return {};
    return "needs drag X1 Y1 X2 Y2 SECONDS [finger] (SECONDS from 0 to 600)";
}

void runDrag(engine::ScenarioContext& ctx, const Args& a) {
    double v[5];
    numbers(a, 0, 5, v);
    const bool finger = a.size() == 6;
    const engine::Vec2 from{static_cast<float>(v[0]), static_cast<float>(v[1])};
    const engine::Vec2 to{static_cast<float>(v[2]), static_cast<float>(v[3])};
    const long steps = std::max(1L, static_cast<long>(std::ceil(v[4] * ctx.fps() - 1e-6)));
    engine::Vec2 last = from;
    auto put = [&](engine::Vec2 p, engine::TouchPhase phase, bool held) {
        if (finger) engine::Input::setTouches({engine::Touch{1, p, p - last, phase}});
        else engine::Input::setMouse(p, 0, held);
        last = p;
        ctx.runFrames(1);
    };
    put(from, engine::TouchPhase::Began, true);
    for (long i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        put(from + (to - from) * t, engine::TouchPhase::Moved, true);
    }
    put(to, engine::TouchPhase::Ended, false);
    if (finger) engine::Input::setTouches({});
}

std::string checkStick(const Args& a) {
    double v[2];
    if (a.size() == 2 && numbers(a, 0, 2, v) && std::fabs(v[0]) <= 1 && std::fabs(v[1]) <= 1) return {};
    return "needs stick X Y (each from -1 to 1)";
}

void runStick(engine::ScenarioContext&, const Args& a) {
    double v[2];
    numbers(a, 0, 2, v);
    TouchDragArea::setStick({static_cast<float>(v[0]), static_cast<float>(v[1])});
}

ZV_ON_REGISTER(motorbike_commands) {
    engine::ScenarioCommands::add({"drag", checkDrag, runDrag});
    engine::ScenarioCommands::add({"stick", checkStick, runStick});
}

}  // namespace

}  // namespace kits
