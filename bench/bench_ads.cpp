// Benchmarks of the ad configuration: parsing a text with a 1,000-game more-games list (target at
// most 2 ms), the wall time from the ad controller's start to the parsed configuration with a
// configuration server on loopback (target at most 100 ms), and the frame time while that server
// stalls (frames never wait on the network: target at most 2 ms a frame).
// The server is the small raw-socket HTTP server of the ad tests.
// Depends on game/ads, kits/ads, engine/core, engine/web and Google Benchmark.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "engine/web/web.h"
#include "game/ads/ads_config.h"
#include "game/ads/ads_data_helper.h"
#include "game/ads/j_ad_controller.h"
#include "game/ads/j_google_ads.h"
#include "game/ads/j_reward_video_handler.h"
#include "game/ads/j_video_ads.h"
#include "game/services/j_all_calls.h"
#include "tests/support/http_test_server.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kPath = "/mobilegames/datagames/selectgamecontroller.php";

std::string gameRecord(int i) {
    const std::string id = "zevrandogame" + std::to_string(i);
    return "comId:com.zevrando|appId:" + id + "|url:market://details?id=com.zevrando." + id + "|extra:icon|show:Yes";
}

std::string configWithGames(int games) {
    std::string more = "comId:com.zevrando|appId:zevrandogames|url:market://dev?id=7340562918450273915|extra:|show:Yes";
    for (int i = 1; i <= games; ++i) more += "!" + gameRecord(i);
    return "sno:1#comId:com.zevrando#appId:zevrando#url:market://details?id=com.zevrando.stuntrider"
           "#pages:menu:ad|settings:0|levelSel:0|upgrade:0|store:0|loading:ad|modeSel:0|levelCom:ad|levelFail:ad|"
           "gameWin:ad|paused:ui|other:u#timing:interstitial:120|video:30#exitGame:" +
           gameRecord(1) + "#featureGame:" + gameRecord(2) + "#bigAdGame:" + gameRecord(3) + "#moreGames:" + more +
           "#rate:Yes#banner:Yes#cBanner:Yes#rewardedVideo:Yes#notification:Yes#share:Yes";
}

void BM_ParseConfigWith1000Games(benchmark::State& state) {
    const std::string text = configWithGames(1000);
    for (auto _ : state) {
        game::AdsConfig c;
        c.Initialize(text);
        benchmark::DoNotOptimize(c.moreGameList.data());
        if (c.moreGameList.size() != 1001) state.SkipWithError("wrong number of games");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["text_kB"] = static_cast<double>(text.size()) / 1024.0;
}
BENCHMARK(BM_ParseConfigWith1000Games)->Unit(benchmark::kMicrosecond);

// The service object of the splash scene, reduced to what the configuration needs.
struct World {
    engine::Engine e;
    game::JAdController* ctrl = nullptr;
    game::AdsDataHelper* helper = nullptr;

    explicit World(const std::string& endpoint) {
        engine::Settings::set("JAds.xmlUrlAndroid", endpoint);
        engine::GameObject* s = e.createObject("Services");
        s->addComponent<game::JAllCalls>();
        helper = s->addComponent<game::AdsDataHelper>();
        ctrl = s->addComponent<game::JAdController>();
        ctrl->defaultServerData.text = configWithGames(5);
        engine::GameObject* nets = e.createObject("AdNetworks", s);
        e.createObject("Google", nets)->addComponent<game::JGoogleAds>();
        e.createObject("Video", nets)->addComponent<game::JVideoAds>();
        e.createObject("Reward", nets)->addComponent<game::JRewardVideoHandler>();
    }
};

// From the first frame (the controller starts) to the parsed server answer, wall time.
void BM_StartToParsedConfigLoopback(benchmark::State& state) {
    engine::Log::setEchoLevel(engine::LogLevel::Error);
    const std::string answer = configWithGames(50);
    testhttp::Server server([&](const testhttp::Request&) { return testhttp::Reply{200, answer}; });
    double worstMs = 0;
    for (auto _ : state) {
        World w(server.url(kPath));
        const auto start = Clock::now();
        long frames = 0;
        while (!w.ctrl->adsHelper && Clock::now() - start < std::chrono::seconds(5)) {
            w.e.frame(1.0 / 60);
            ++frames;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (w.helper->moreGameList.size() != 51) state.SkipWithError("the server's configuration was not parsed");
        state.SetIterationTime(seconds);
        worstMs = std::max(worstMs, seconds * 1e3);
        state.counters["frames"] = static_cast<double>(frames);
    }
    state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_StartToParsedConfigLoopback)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// Frames while the configuration request hangs on a server that never answers.
void BM_FrameWhileServerStalls(benchmark::State& state) {
    engine::Log::setEchoLevel(engine::LogLevel::Error);
    testhttp::Server server([](const testhttp::Request&) {
        testhttp::Reply r;
        r.stall = true;
        return r;
    });
    World w(server.url(kPath));
    for (int i = 0; i < 5; ++i) w.e.frame(1.0 / 60);  // the request is out
    double worstMs = 0;
    long over2ms = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        w.e.frame(1.0 / 60);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        worstMs = std::max(worstMs, ms);
        over2ms += ms > 2.0;
    }
    if (w.ctrl->adsHelper) state.SkipWithError("the stalled request ended");
    // A busy machine can preempt any single frame; frames over 2 ms would show a wait on the network.
    state.counters["worst_frame_ms"] = worstMs;
    state.counters["frames_over_2ms"] = static_cast<double>(over2ms);
    state.counters["requests_waiting"] = static_cast<double>(w.e.web().active());
}
BENCHMARK(BM_FrameWhileServerStalls)->Unit(benchmark::kMicrosecond)->Iterations(20000);

// A server answering 50 MB: the body is refused at the cap, the built-in text is parsed.
void BM_StartToFallbackOn50MB(benchmark::State& state) {
    engine::Log::setEchoLevel(engine::LogLevel::Error);
    testhttp::Server server([](const testhttp::Request&) {
        testhttp::Reply r;
        r.fillerBytes = 50u * 1024 * 1024;
        return r;
    });
    double worstFrameMs = 0;
    for (auto _ : state) {
        World w(server.url(kPath));
        const auto start = Clock::now();
        while (!w.ctrl->adsHelper && Clock::now() - start < std::chrono::seconds(10)) {
            const auto f = Clock::now();
            w.e.frame(1.0 / 60);
            worstFrameMs = std::max(worstFrameMs, std::chrono::duration<double, std::milli>(Clock::now() - f).count());
        }
        if (w.helper->moreGameList.size() != 6) state.SkipWithError("the built-in configuration was not parsed");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["worst_frame_ms"] = worstFrameMs;
}
BENCHMARK(BM_StartToFallbackOn50MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
