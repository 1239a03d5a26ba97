// Speed of the autopilot's level runs, headless:
//   BM_AutopilotRide    one whole ride: "InGame" loaded with the level and vehicle, the autopilot
//                       on, frames of 1/60 s until the level-complete page is up. Arguments: level,
//                       vehicle class. The 66 rides (22 levels x bike 1, rally 1, retro 1) must
//                       finish in under 3 minutes on 2 cores, so about 5 s a ride at the most; the
//                       longest level (22) is the case to watch (target: under 5 s).
//   BM_AutopilotFrame   the autopilot's own work in one frame of riding, timed alone (target: at
//                       most 0.05 ms, a tenth of a headless frame's budget).
// Depends on the game, the kits and the engine (scene files from the asset folder).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/ingame_fixture.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/scene_io/scene_io.h"
#include "game/play/autopilot.h"
#include "game/play/game_manager.h"
#include "kits/vehicle/drive_controls.h"

namespace {

using bench::kFrame;
using bench::loadLevel;
using bench::Quiet;

using game::Autopilot;
using game::GameManager;

void BM_AutopilotRide(benchmark::State& state) {
    Quiet quiet;
    const int level = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    double gameSeconds = 0;
    int finished = 0;
    for (auto _ : state) {
        engine::Engine e;
        kits::ScreenControls::reset();
        GameManager* gm = loadLevel(e, level, mode);
        Autopilot::setEnabled(true);
        const int limit = static_cast<int>(GameManager::LevelSeconds(level) + 15) * 60;
        int f = 0;
        for (; f < limit && gm && !gm->isPageThere; ++f) e.frame(kFrame);
        gameSeconds += f * kFrame;
        if (gm && gm->isPageThere && Autopilot::lastRide == "finished") ++finished;
        Autopilot::setEnabled(false);
    }
    state.counters["game_s_per_ride"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["finished"] = finished;
}
BENCHMARK(BM_AutopilotRide)
    ->ArgNames({"level", "class"})
    ->Args({1, 3})
    ->Args({11, 1})
    ->Args({22, 3})
    ->Args({22, 1})
    ->Args({22, 2})
    ->Unit(benchmark::kMillisecond);

// The autopilot's own work in a frame of riding level 22 on the bike: each iteration runs the
// decision for the frame (timed) and then the frame itself (not timed).
void BM_AutopilotFrame(benchmark::State& state) {
    Quiet quiet;
    engine::Engine e;
    kits::ScreenControls::reset();
    GameManager* gm = loadLevel(e, 22, 3);
    Autopilot::setEnabled(true);
    for (int f = 0; f < 20 * 60; ++f) e.frame(kFrame);
    int frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Autopilot::frame();
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // The frame runs with the engine hook idle, so the decision above is the frame's only one.
        Autopilot::enabled = false;
        e.frame(kFrame);
        Autopilot::enabled = true;
        if (++frames == 60 * 60 || !gm || gm->isPageThere) {
            gm = loadLevel(e, 22, 3);
            for (int f = 0; f < 20 * 60; ++f) e.frame(kFrame);
            frames = 0;
        }
    }
    Autopilot::setEnabled(false);
    kits::ScreenControls::reset();
}
BENCHMARK(BM_AutopilotFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
