// Speed of the headless scenario runner on scenes without physics:
//   BM_RunnerFrame      one runner frame (1/60 s of game time) on a UI test scene and on the engine
//                       demo scene with running tweens; "x_realtime" is game seconds per wall
//                       second (target: several hundred).
//   BM_RunnerStartUp    runner start to first frame, in process: script check, settings file and
//                       overrides, prefs opened in a fresh folder, first scene load, first frame
//                       (target: at most 30 ms).
//   BM_ProcessStartUp   the same through the real program: spawn `zevrando --headless --script`
//                       on a one-line script and wait for it (adds process start and exit).
// Works in a temporary asset folder (the game's settings file plus the runner's test scene) and
// temporary data folders it removes again. Depends on app/ (zv_runner) and Google Benchmark.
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
#include "engine/platform/log.h"
#include "tests/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using zvtest::TempDir;

// An asset folder like the game's: config/settings.toml from the game, the runner's test scenes
// and the engine demo scene.
const std::string& benchAssets() {
    static TempDir dir("zv_bench_runner_assets");
    static bool made = [] {
        std::error_code ec;
        fs::create_directories(fs::path(dir.path()) / "config", ec);
        fs::create_directories(fs::path(dir.path()) / "scenes", ec);
        fs::copy_file(fs::path(ZV_ASSET_DIR) / "config/settings.toml", fs::path(dir.path()) / "config/settings.toml", ec);
        fs::copy_file(fs::path(ZV_ASSET_DIR) / "scenes/EngineDemo.json", fs::path(dir.path()) / "scenes/EngineDemo.json", ec);
        for (const char* s : {"RunnerMain.json", "RunnerSecond.json"})
            fs::copy_file(fs::path(ZV_SOURCE_DIR) / "tests/engine/assets/scenes" / s, fs::path(dir.path()) / "scenes" / s, ec);
        return true;
    }();
    (void)made;
    return dir.path();
}

engine::RunnerOptions optionsFor(const std::string& dataDir) {
    engine::RunnerOptions o;
    o.headless = true;
    o.assets = benchAssets();
    o.dataDir = dataDir;
    o.sets = {"web.timeout=10"};
    return o;
}

// Arg 0: RunnerMain (UI, buttons, probes), 1: EngineDemo (move and scale tweens, a text per frame).
void BM_RunnerFrame(benchmark::State& state) {
    const char* scene = state.range(0) == 0 ? "RunnerMain" : "EngineDemo";
    TempDir data("zv_bench_runner_data");
    std::ostringstream out, err;
    engine::ScenarioRunner runner(optionsFor(data.path()), out, err);
    std::string error;
    if (!runner.setUp(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Script script = engine::checkScript(std::string("scene ") + scene);
    const engine::ScriptLine& line = script.lines.at(0);
    runner.start(true);
    line.command->run(runner, line.args);
    for (auto _ : state) runner.runFrames(1);
    state.SetLabel(scene);
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / runner.fps(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunnerFrame)->Arg(0)->Arg(1);

void BM_RunnerStartUp(benchmark::State& state) {
    TempDir data("zv_bench_runner_start");
    int run = 0;
    for (auto _ : state) {
        std::string dir = data.path() + "/" + std::to_string(run++);
        std::ostringstream out, err;
        engine::Script script = engine::checkScript("scene RunnerMain\nexpect scene RunnerMain\n");
        auto* runner = new engine::ScenarioRunner(optionsFor(dir), out, err);
        std::string error;
        if (!runner->setUp(error)) {
            state.SkipWithError(error.c_str());
            delete runner;
            break;
        }
        runner->start(true);
        const engine::ScriptLine& line = script.lines.at(0);
        line.command->run(*runner, line.args);  // scene load and the first frame
        state.PauseTiming();
        delete runner;  // shutdown and prefs commit are not start-up
        engine::Log::clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RunnerStartUp)->Unit(benchmark::kMillisecond);

void BM_ProcessStartUp(benchmark::State& state) {
    std::string program = std::string(ZV_BINARY_DIR) + "/zevrando";
    if (access(program.c_str(), X_OK) != 0) {
        state.SkipWithError("zevrando is not built");
        return;
    }
    TempDir work("zv_bench_runner_process");
    std::string script = work.path() + "/start.scn";
    std::ofstream(script) << "scene RunnerMain\nexpect scene RunnerMain\n";
    std::string assets = benchAssets();
    int run = 0;
    for (auto _ : state) {
        std::string dataDir = work.path() + "/data" + std::to_string(run++);
        const char* argv[] = {program.c_str(), "--headless", "--script", script.c_str(), "--data-dir", dataDir.c_str(),
                              "--assets", assets.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("zevrando did not run the start-up script cleanly");
            break;
        }
    }
}
BENCHMARK(BM_ProcessStartUp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
