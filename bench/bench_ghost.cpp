// Cost of ghosts and replays, headless:
//   BM_GhostRunFrame        what the ghost component adds to one frame of level 1 with the vehicle
//                           driving: Arg 0 recording only, Arg 1 recording and racing a stored
//                           three-minute ghost (target: under 5 us a frame)
//   BM_InGameFrameWithGhost one whole frame of level 1 driving, racing a stored ghost (the in-game
//                           frame's target: at most 0.5 ms)
//   BM_InGameLoadWithGhost  loading "InGame" and its first 0.6 s, up to the ghost riding: Arg 0
//                           without ghosts, Arg 1 with a stored three-minute ghost of every level
//                           (the scene load's target: at most 100 ms)
//   BM_GhostEncode / BM_GhostDecode  a three-minute ride to and from its stored form (its size is
//                           the counter "bytes"; target under 64 KB)
// Depends on the game, the kits and the engine (scene files from the asset folder).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "bench/ingame_fixture.h"
#include "engine/time/time.h"
#include "game/play/ghost_recording.h"
#include "game/play/ghost_run.h"
#include "kits/vehicle/drive_controls.h"

namespace {

using bench::kFrame;
using bench::loadLevel;
using bench::Quiet;
using game::GameManager;
using game::GhostRecording;
using game::GhostRun;

// Three minutes along the first straight of level 1 and back, turning and bumping as a ride does.
GhostRecording threeMinutes(int level, int vehicleClass) {
    GhostRecording g;
    g.level = level;
    g.vehicleClass = vehicleClass;
    g.vehicle = 1;
    for (int i = 0; i <= 180 * 30; ++i) {
        const double t = i / 30.0;
        const float z = 15 + 22.5f * (1 - static_cast<float>(std::cos(t * 0.4)));
        const float yaw = static_cast<float>(std::sin(t * 0.7)) * 8;
        g.add(t, {static_cast<float>(std::sin(t)) * 1.5f, 0.3f + 0.02f * static_cast<float>(std::sin(t * 13)), z},
              engine::Quat::angleAxis(yaw, {0, 1, 0}), {static_cast<float>(std::sin(t)), 1, 0, 0, 1}, false);
    }
    return g;
}

void driveOn(GameManager* gm, bool& forwards) {
    engine::GameObject* p = gm && GameManager::instance ? gm->player.get() : nullptr;
    if (!p) return;
    const float z = p->transform.position().z;
    if (forwards && z > 60) forwards = false;
    else if (!forwards && z < 15) forwards = true;
    kits::ScreenControls::hold(forwards ? kits::DriveControl::Gas : kits::DriveControl::Brake, 1);
    kits::ScreenControls::release(forwards ? kits::DriveControl::Brake : kits::DriveControl::Gas);
}

// Level 1 with the rally car and a three-minute ghost of it stored, a second into the ride.
GameManager* rideWithGhost(engine::Engine& e, bool& forwards) {
    e.prefs().setBlob(GhostRun::ghostKey(1, 1), threeMinutes(1, 1).encode());
    GameManager* gm = loadLevel(e, 1, 1);
    for (int i = 0; i < 60; ++i) {
        driveOn(gm, forwards);
        e.frame(kFrame);
    }
    return gm;
}

void BM_GhostRunFrame(benchmark::State& state) {
    Quiet quiet;
    const bool racing = state.range(0) != 0;
    engine::Engine e;
    e.prefs().setString("Ghosts", racing ? "On" : "Off");
    bool forwards = true;
    GameManager* gm = rideWithGhost(e, forwards);
    GhostRun* g = GhostRun::instance.get();
    if (!g || !g->recording || (racing && !g->ghost)) {
        state.SkipWithError("no recording (or no ghost) on level 1");
        return;
    }
    gm->levelTime = 1e9f;
    // The engine leaves the component alone; each frame it is run once by hand and timed.
    g->setEnabled(false);
    for (auto _ : state) {
        driveOn(gm, forwards);
        e.frame(kFrame);
        const auto t0 = std::chrono::steady_clock::now();
        g->LateUpdate();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    kits::ScreenControls::reset();
    state.counters["samples"] = g->recordedSamples;
    state.SetLabel(racing ? "recording and racing" : "recording");
}
BENCHMARK(BM_GhostRunFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(60 * 170);

void BM_InGameFrameWithGhost(benchmark::State& state) {
    Quiet quiet;
    engine::Engine e;
    bool forwards = true;
    GameManager* gm = rideWithGhost(e, forwards);
    GhostRun* g = GhostRun::instance.get();
    if (!g || !g->ghost) {
        state.SkipWithError("no ghost rides on level 1");
        return;
    }
    gm->levelTime = 1e9f;
    for (auto _ : state) {
        driveOn(gm, forwards);
        e.frame(kFrame);
    }
    kits::ScreenControls::reset();
    state.SetLabel("rally car and its ghost");
}
BENCHMARK(BM_InGameFrameWithGhost)->Unit(benchmark::kMicrosecond);

void BM_InGameLoadWithGhost(benchmark::State& state) {
    Quiet quiet;
    const bool ghosts = state.range(0) != 0;
    engine::Engine e;
    if (ghosts)
        for (int level = 1; level <= 22; ++level) e.prefs().setBlob(GhostRun::ghostKey(level, 1), threeMinutes(level, 1).encode());
    e.prefs().commit();
    loadLevel(e, 1, 1);
    for (auto _ : state) {
        e.prefs().setInt("Level", 1 + static_cast<int>(state.iterations() % 22));
        bool ok = e.loadSceneNow("InGame");
        // Up to the timer run that counts (0.5 s in), when the ghost is read and set riding.
        for (int f = 0; f < 36; ++f) e.frame(kFrame);
        GhostRun* g = GhostRun::instance.get();
        if (!ok || !g || (ghosts && !g->ghost)) state.SkipWithError("no ghost after the load");
    }
    state.SetLabel(ghosts ? "load and 0.6 s, racing a ghost" : "load and 0.6 s, no ghost");
}
BENCHMARK(BM_InGameLoadWithGhost)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GhostEncode(benchmark::State& state) {
    const GhostRecording g = threeMinutes(1, 1);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string b = g.encode();
        bytes = b.size();
        benchmark::DoNotOptimize(b);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GhostEncode)->Unit(benchmark::kMicrosecond);

void BM_GhostDecode(benchmark::State& state) {
    const std::string b = threeMinutes(1, 1).encode();
    std::string why;
    for (auto _ : state) {
        auto g = GhostRecording::decode(b, why);
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_GhostDecode)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
