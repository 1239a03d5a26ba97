// The promotion layer against tools/promo-server on loopback, in the real splash scene:
//   BM_SplashToParsedConfiguration  wall time from loading the splash scene to the parsed ad
//                                   configuration (target: at most 100 ms)
//   BM_FramesWhile...               the longest frame while the server holds back its answers
//                                   (target: no frame over 2 ms because of a request), for the
//                                   configuration request and for the catalogue's pictures;
//                                   and, for information, while it floods 50 MB answers.
// Frames run back to back at 1/60 s of game time, as headless runs do.
// Depends on the game (scenes, services), testkit/promo_server_process.h, Google Benchmark.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "engine/scene_io/scene_io.h"
#include "engine/web/web.h"
#include "game/ads/ads_data_helper.h"
#include "game/promo/j_more_game_list.h"
#include "testkit/promo_server_process.h"

namespace {

using Clock = std::chrono::steady_clock;

void loadSettings() {
    std::vector<std::string> errors;
    engine::Settings::loadFile(ZV_ASSET_DIR "/config/settings.toml", errors);
    engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
    engine::Log::setEchoLevel(engine::LogLevel::Error);
}

bool startServer(benchmark::State& state, game::promo::PromoServerProcess& server, game::promo::PromoServerOptions o = {}) {
    std::string error;
    if (!server.start(o, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

bool parsed() {
    auto* h = game::AdsDataHelper::instance.get();
    return h && !h->strFull.empty();
}

void BM_SplashToParsedConfiguration(benchmark::State& state) {
    loadSettings();
    game::promo::PromoServerProcess server;
    if (!startServer(state, server)) return;
    engine::Settings::set("JAds.xmlUrlAndroid", server.configUrl());
    engine::Settings::set("JAds.imagePathUrl", server.imageFolderUrl());
    double worst = 0;
    long frames = 0;
    for (auto _ : state) {
        engine::Engine e;
        const auto start = Clock::now();
        e.loadSceneNow("Splash");
        int n = 0;
        while (!parsed() && n < 100000) {
            e.frame(1.0 / 60);
            ++n;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        frames += n;
        if (!parsed()) state.SkipWithError("the configuration never arrived");
        if (game::AdsDataHelper::instance->sno != 7) state.SkipWithError("the built-in text was used, not the server's");
    }
    state.counters["worst_ms"] = worst * 1000;
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SplashToParsedConfiguration)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The longest frame over `wallSeconds` of frames with the splash scene running.
void measureFrames(benchmark::State& state, game::promo::PromoServerProcess& configServer,
                   game::promo::PromoServerProcess& pictureServer, double wallSeconds) {
    engine::Settings::set("JAds.xmlUrlAndroid", configServer.configUrl());
    engine::Settings::set("JAds.imagePathUrl", pictureServer.imageFolderUrl());
    double longest = 0, total = 0;
    long frames = 0;
    std::size_t openAtEnd = 0;
    for (auto _ : state) {
        engine::Engine e;
        e.loadSceneNow("Splash");
        const auto until = Clock::now() + std::chrono::duration<double>(wallSeconds);
        while (Clock::now() < until) {
            const auto loads = e.sceneLoadCount();
            const auto t0 = Clock::now();
            e.frame(1.0 / 60);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            // The splash loads the sign-in scene at 4 s of game time; that frame builds a whole
            // scene and is no frame "because of a request".
            if (e.sceneLoadCount() == loads) longest = std::max(longest, ms);
            total += ms;
            ++frames;
        }
        openAtEnd = e.web().active();
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["mean_frame_ms"] = frames ? total / static_cast<double>(frames) : 0;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["open_requests"] = static_cast<double>(openAtEnd);
}

void BM_FramesWhileTheConfigurationStalls(benchmark::State& state) {
    loadSettings();
    game::promo::PromoServerProcess stalling;
    game::promo::PromoServerOptions o;
    o.delay = 600;
    if (!startServer(state, stalling, o)) return;
    measureFrames(state, stalling, stalling, 0.5);
}
BENCHMARK(BM_FramesWhileTheConfigurationStalls)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FramesWhileThePicturesStall(benchmark::State& state) {
    loadSettings();
    game::promo::PromoServerProcess fast, stalling;
    game::promo::PromoServerOptions o;
    o.delay = 600;
    if (!startServer(state, fast) || !startServer(state, stalling, o)) return;
    measureFrames(state, fast, stalling, 0.5);
}
BENCHMARK(BM_FramesWhileThePicturesStall)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FramesWhileTheServerFloods(benchmark::State& state) {
    loadSettings();
    game::promo::PromoServerProcess flooding;
    game::promo::PromoServerOptions o;
    o.floodMegabytes = 50;
    if (!startServer(state, flooding, o)) return;
    measureFrames(state, flooding, flooding, 0.5);
}
BENCHMARK(BM_FramesWhileTheServerFloods)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
