// The scenario command of the autopilot:
//   autopilot on | off | demo | astray   switches it (astray: a ride that leaves the route)
//   autopilot ride [SECONDS]             rides until the level is completed (passes) or failed,
//                                        the vehicle crashed or SECONDS (default 420) ran out
// Depends on game/play/autopilot.h, game/play/game_manager.h, engine/platform/scenario.h.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/platform/scenario.h"
#include "game/play/autopilot.h"
#include "game/play/game_manager.h"

namespace game {

namespace {

// Switches the autopilot's static state or, for a ride, runs the game frame by frame until that
// state or the game manager shows how the ride ended. Switching runs no frames, so it takes a
// later ride or another command that advances time to see its effect. A ride does not turn the
// autopilot on; a line that does so has to come first.
std::string checkAutopilot(const std::vector<std::string>& a) {
    if (a.size() == 1 && (a[0] == "on" || a[0] == "off" || a[0] == "demo" || a[0] == "astray")) return {};
    if (!a.empty() && a[0] == "ride") {
        if (a.size() == 1) return {};
        double s = 0;
        if (a.size() == 2 && !engine::isQuotedWord(a[1]) && engine::parseScenarioNumber(a[1], s) && s > 0 && s <= 3600)
            return {};
        return "autopilot ride needs a number of seconds above 0 (at most 3600)" +
               (a.size() >= 2 ? ", found \"" + a[1] + "\"" : std::string());
    }
    return "needs autopilot on | autopilot off | autopilot demo | autopilot astray | autopilot ride [SECONDS]";
}

void runAutopilot(engine::ScenarioContext& ctx, const std::vector<std::string>& a) {
    if (a[0] == "on" || a[0] == "off") {
        Autopilot::setEnabled(a[0] == "on");
        return;
    }
    if (a[0] == "demo") {
        Autopilot::setDemo(true);
        return;
    }
    if (a[0] == "astray") {
        Autopilot::setEnabled(true);
        Autopilot::astray = true;
        return;
    }
    double seconds = 420;
    if (a.size() == 2) engine::parseScenarioNumber(a[1], seconds);
    if (!Autopilot::enabled) return ctx.fail("the autopilot on for a ride", "it is off");
    const std::string before = Autopilot::lastRide;
    // Both values are remembered before the first frame, so a ride that ended earlier is not taken
    // for this one. If the counter stood at 2, only a change from 2 passes.
    const int finishedBefore = Autopilot::ridesFinished;
    // A part of a frame counts as a whole one: at 60 frames per second, 420 s give 25200 frames
    // and 0.51 s gives 31.
    auto frames = static_cast<long>(std::ceil(seconds * ctx.fps()));
    for (long i = 0; i < frames; ++i) {
        ctx.runFrames(1);
        if (Autopilot::ridesFinished != finishedBefore) return ctx.pass();
        // The finish test comes first, so what gets here is an ending of another kind, and the
        // text after the loop names it.
        if (Autopilot::rideEnded() && Autopilot::lastRide != "finished") break;
        GameManager* gm = GameManager::instance.get();
        // A page other than the completed panel or LevelFailed stops the ride at once. LevelFailed
        // is let through so that the ride's own ending can be reported.
        if (gm && gm->isPageThere && !(gm->LevelCompletedPanel && gm->LevelCompletedPanel->activeInHierarchy()) && gm->currentPage != "LevelFailed")
            return ctx.fail("the level completed by the autopilot", "the time ran out near waypoint " +
                                                                       std::to_string(Autopilot::waypoint));
        if (gm && gm->isCrashed) return ctx.fail("the level completed by the autopilot",
                                                 "the vehicle crashed near waypoint " + std::to_string(Autopilot::waypoint));
    }
    if (Autopilot::rideEnded() && Autopilot::lastRide != before)
        return ctx.fail("the level completed by the autopilot", "the level " + Autopilot::lastRide);
    // With %g the limit reads as 420, where std::to_string would give 420.000000.
    char within[48];
    std::snprintf(within, sizeof within, "%g", seconds);
    ctx.fail(std::string("the level completed by the autopilot within ") + within + " s",
             "still " + Autopilot::state + " near waypoint " + std::to_string(Autopilot::waypoint));
}

ZV_ON_REGISTER(autopilot_command) { engine::ScenarioCommands::add({"autopilot", checkAutopilot, runAutopilot}); }

}  // namespace

}  // namespace game
