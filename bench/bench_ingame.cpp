// Speed of the in-game scene, headless:
//   BM_InGameLoad        loading "InGame" (all 22 levels present, one active, the vehicle made):
//                        "cold" parses every template file again, "warm" reuses the parsed files
//                        (target: at most 100 ms).
//   BM_InGameFrame       one frame (1/60 s) of level 1 with the car driving on full throttle
//                        (target: at most 0.5 ms).
//   BM_InGameToTimeOut   level 1 played from the scene load to its time-out, 180 s of game time
//                        at 60 frames a second, driving all the way (target: under 2 s).
// Depends on the game, the kits and the engine (scene files from the asset folder).
#include <benchmark/benchmark.h>

#include "bench/ingame_fixture.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/scene_io/scene_io.h"
#include "game/play/game_manager.h"
#include "kits/vehicle/drive_controls.h"

namespace {

using bench::kFrame;
using bench::loadLevel;
using bench::Quiet;

using game::GameManager;

// Drives the vehicle up and down the first straight of level 1 (z 15 .. 60), full throttle forwards
// and full brake (which reverses) backwards, so it keeps moving on the road for the whole run.
struct ShuttleDriver {
    bool forwards = true;
    void step(GameManager* gm) {
        engine::GameObject* p = gm && GameManager::instance ? gm->player.get() : nullptr;
        if (!p) return;
        float z = p->transform.position().z;
        if (forwards && z > 60) forwards = false;
        else if (!forwards && z < 15) forwards = true;
        kits::ScreenControls::hold(forwards ? kits::DriveControl::Gas : kits::DriveControl::Brake, 1);
        kits::ScreenControls::release(forwards ? kits::DriveControl::Brake : kits::DriveControl::Gas);
    }
};

void BM_InGameLoad(benchmark::State& state) {
    Quiet quiet;
    bool cold = state.range(0) != 0;
    engine::Engine e;
    loadLevel(e, 1, 1);
    for (auto _ : state) {
        if (cold) engine::SceneIO::clearTemplateCache();
        e.prefs().setInt("Level", 1 + static_cast<int>(state.iterations() % 22));
        bool ok = e.loadSceneNow("InGame");
        // The set-up (level on, vehicle made) runs in the scene's first frame.
        e.frame(kFrame);
        if (!ok || !GameManager::instance || !GameManager::instance->player) state.SkipWithError("InGame did not load");
    }
    state.SetLabel(cold ? "cold" : "warm");
}
BENCHMARK(BM_InGameLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_InGameFrame(benchmark::State& state) {
    Quiet quiet;
    engine::Engine e;
    GameManager* gm = loadLevel(e, 1, static_cast<int>(state.range(0)));
    if (!gm || !gm->player) {
        state.SkipWithError("no vehicle on level 1");
        return;
    }
    ShuttleDriver driver;
    for (int i = 0; i < 60; ++i) {  // past the start, rolling
        driver.step(gm);
        e.frame(kFrame);
    }
    gm->levelTime = 1e9f;  // the benchmark may run longer than the level's time
    for (auto _ : state) {
        driver.step(gm);
        e.frame(kFrame);
    }
    kits::ScreenControls::reset();
    if (gm->isPageThere) state.SkipWithError("the level ended while driving");
    state.SetLabel(state.range(0) == 3 ? "motorbike" : "rally car");
}
BENCHMARK(BM_InGameFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_InGameToTimeOut(benchmark::State& state) {
    Quiet quiet;
    long timedOut = 0, runs = 0;
    for (auto _ : state) {
        engine::Engine e;
        GameManager* gm = loadLevel(e, 1, 1);
        ShuttleDriver driver;
        for (int i = 0; i < 181 * 60; ++i) {
            driver.step(gm);
            e.frame(kFrame);
        }
        kits::ScreenControls::reset();
        ++runs;
        if (gm && GameManager::instance && gm->isPageThere && gm->currentPage == "LevelCompleted" &&
            !gm->LevelCompletedPanel->activeSelf())
            ++timedOut;
    }
    state.counters["timed_out"] = static_cast<double>(timedOut) / static_cast<double>(runs ? runs : 1);
}
BENCHMARK(BM_InGameToTimeOut)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
