// Start-up of a fresh install, headless at full speed, on the game's own assets:
//   BM_FreshInstallToSignIn   runner set-up (settings, engine, an empty data folder), the splash
//                             scene with the first-run defaults and the services, its 4 s wait
//                             (240 frames), the sign-in scene's load and its first frame.
//                             Target: at most 50 ms of wall time.
//   BM_FreshInstallToMenu     the same, then the guest button and the menu scene's first frame.
//                             Target: under 0.5 s.
//   BM_BikeMenuLoad           the scene "Menu" with game.menu=bike (the bike menu's file, its
//                             templates and the showroom bikes) loaded and woken, and its first
//                             frame. Target: at most 50 ms.
//   BM_ProcessToMenu          the whole path through the real program from process start
//                             (`zevrando --headless --script`), exit included. Target: under 0.5 s.
// "game_s" is the game time played, "commits" the store commits on the way (each one waits for
// the disk). Depends on app/ (zv_runner), the game library and Google
// Benchmark.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/scenario_runner.h"
#include "app/scenario_script.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "tests/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using zvtest::TempDir;

engine::RunnerOptions optionsFor(const std::string& dataDir) {
    engine::RunnerOptions o;
    o.headless = true;
    o.assets = ZV_ASSET_DIR;
    o.dataDir = dataDir;
    return o;
}

// Frames until the named scene is loaded, then its first frame; false after `limit` frames.
bool runUntilScene(engine::ScenarioRunner& r, const std::string& scene, long limit) {
    for (long i = 0; i < limit; ++i) {
        if (r.engine().activeSceneName() == scene) {
            r.runFrames(1);
            return true;
        }
        r.runFrames(1);
    }
    return false;
}

void runLine(engine::ScenarioRunner& r, const char* text) {
    engine::Script s = engine::checkScript(text);
    const engine::ScriptLine& line = s.lines.at(0);
    line.command->run(r, line.args);
}

void startUp(benchmark::State& state, bool toMenu) {
    TempDir data("zv_bench_startup");
    int run = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        auto* runner = new engine::ScenarioRunner(optionsFor(data.path() + "/" + std::to_string(run++)), out, err);
        std::string error;
        if (!runner->setUp(error)) {
            state.SkipWithError(error.c_str());
            delete runner;
            break;
        }
        runner->start(false);  // "Splash" and its first frame
        bool ok = runUntilScene(*runner, "SignInPage", 600);
        if (ok && toMenu) {
            runLine(*runner, "click OnGuest");
            ok = runner->failedCount() == 0 && runUntilScene(*runner, "Menu", 60);
        }
        if (!ok) {
            state.SkipWithError(toMenu ? "the menu was not reached" : "the sign-in scene was not reached");
            delete runner;
            break;
        }
        state.PauseTiming();
        state.counters["game_s"] = runner->engine().time().time;
        state.counters["commits"] = static_cast<double>(runner->engine().prefs().commitCount());
        delete runner;  // shutdown and the prefs commit are not start-up
        engine::Log::clear();
        state.ResumeTiming();
    }
}

void BM_FreshInstallToSignIn(benchmark::State& state) { startUp(state, false); }
BENCHMARK(BM_FreshInstallToSignIn)->Unit(benchmark::kMillisecond);

void BM_FreshInstallToMenu(benchmark::State& state) { startUp(state, true); }
BENCHMARK(BM_FreshInstallToMenu)->Unit(benchmark::kMillisecond);

void BM_BikeMenuLoad(benchmark::State& state) {
    TempDir data("zv_bench_bike_menu");
    std::ostringstream out, err;
    engine::RunnerOptions o = optionsFor(data.path());
    o.sets = {"game.menu=bike"};
    engine::ScenarioRunner runner(o, out, err);
    std::string error;
    if (!runner.setUp(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    runner.start(true);
    for (auto _ : state) {
        if (!runner.engine().loadSceneNow("Menu")) {
            state.SkipWithError("the bike menu did not load");
            break;
        }
        runner.runFrames(1);
    }
    engine::Log::clear();
}
BENCHMARK(BM_BikeMenuLoad)->Unit(benchmark::kMillisecond);

void BM_ProcessToMenu(benchmark::State& state) {
    std::string program = std::string(ZV_BINARY_DIR) + "/zevrando";
    if (access(program.c_str(), X_OK) != 0) {
        state.SkipWithError("zevrando is not built");
        return;
    }
    TempDir work("zv_bench_startup_process");
    std::string script = work.path() + "/start.scn";
    std::ofstream(script) << "wait 4.1\nexpect scene SignInPage\nclick OnGuest\nframes 2\nexpect scene Menu\n";
    int run = 0;
    for (auto _ : state) {
        std::string dataDir = work.path() + "/data" + std::to_string(run++);
        const char* argv[] = {program.c_str(), "--headless", "--script", script.c_str(), "--data-dir", dataDir.c_str(),
                              "--assets", ZV_ASSET_DIR, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("zevrando did not go from the splash to the menu cleanly");
            break;
        }
    }
}
BENCHMARK(BM_ProcessToMenu)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
