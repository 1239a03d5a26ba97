// Speed of the car menu scene: loading assets/scenes/Menu.json through the engine's scene load,
// wake and first frame included (the menu's start: pages, coins, vehicles, level buttons), headless.
// Target: at most 50 ms. "Cold" parses the scene's templates (vehicles, popup, panels) as the first
// load of a run does; "Warm" is a reload with the templates already parsed.
// Depends on game/frontend (Menu), engine/scene_io, engine/core and Google Benchmark.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/scene_io/scene_io.h"
#include "game/frontend/menu.h"

namespace {

// Everything of the last load goes, outside the timed part.
void unload(engine::Engine& e) {
    std::vector<engine::GameObject*> roots;
    for (const auto& r : e.roots()) roots.push_back(r.get());
    for (engine::GameObject* g : roots) e.destroy(g);
    e.frame(0);
}

void loadMenu(benchmark::State& state, bool cold) {
    engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
    engine::Log::setEchoLevel(engine::LogLevel::Error);
    engine::Engine e;
    std::size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        unload(e);
        if (cold) engine::SceneIO::clearTemplateCache();
        state.ResumeTiming();
        if (!e.loadSceneNow("Menu")) {
            state.SkipWithError("the Menu scene did not load");
            return;
        }
        e.frame(1.0 / 60);
    }
    if (!game::Menu::instance) {
        state.SkipWithError("the Menu scene has no live Menu");
        return;
    }
    objects = 0;
    e.forEachObject([&](engine::GameObject*) { ++objects; });
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["problems"] = static_cast<double>(engine::SceneIO::lastReport().size());
}

void BM_LoadMenuCold(benchmark::State& state) { loadMenu(state, true); }
void BM_LoadMenuWarm(benchmark::State& state) { loadMenu(state, false); }

BENCHMARK(BM_LoadMenuCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadMenuWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
