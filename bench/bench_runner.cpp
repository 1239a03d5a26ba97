// Speed of the headless scenario runner on scenes without physics:
//   BM_RunnerFrame      one runner frame (1/60 s of game time) on a UI test scene and on the engine
//                       demo scene with running tweens; "x_realtime" is game seconds per wall
//                       second (target: several hundred).
//   BM_RunnerStartUp    runner start to first frame, in process: script check, settings file and
//                       overrides, prefs opened in a fresh folder, first scene load, first frame
//                       (target: at most 30 ms).
//   BM_ProcessStartUp   the same through the real program: spawn `zevrando --headless --script`
//                       on a one-line script and wait for it (adds process start and exit).
//   BM_ExitWithHangingLookup  the game's own start with its configuration server's name lookup
//                       hanging for ever (tests/support/hanging_resolver.h, preloaded): the time
//                       from the script's last line ("N passed, N failed") to the process's end
//                       (target: under 20 ms; the lookup is never waited for).
// Works in a temporary asset folder (the game's settings file plus the runner's test scene) and
// temporary data folders it removes again. Depends on app/ (zv_runner) and Google Benchmark.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

void BM_ExitWithHangingLookup(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string program = std::string(ZV_BINARY_DIR) + "/zevrando";
    const std::string resolver = std::string(ZV_BINARY_DIR) + "/libzv_hanging_resolver.so";
    if (access(program.c_str(), X_OK) != 0 || access(resolver.c_str(), R_OK) != 0) {
        state.SkipWithError("zevrando or the hanging resolver is not built");
        return;
    }
    TempDir work("zv_bench_runner_exit");
    const std::string script = work.path() + "/hang.scn";
    std::ofstream(script) << "wait 0.3\nexpect scene Splash\n";
    const std::string mark = work.path() + "/lookups";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("LD_PRELOAD=", 0) != 0) env.emplace_back(*e);
    env.push_back("LD_PRELOAD=" + resolver);
    env.push_back("HANGING_RESOLVER_MARK=" + mark);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int run = 0;
    double worstMs = 0;
    for (auto _ : state) {
        const std::string dataDir = work.path() + "/data" + std::to_string(run++);
        const char* argv[] = {program.c_str(), "--headless", "--script", script.c_str(), "--data-dir", dataDir.c_str(),
                              "--set", "JAds.xmlUrlAndroid=http://promo.hang.test/mobilegames/datagames/selectgamecontroller.php",
                              nullptr};
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // The summary line is the last thing the script prints; the clock starts when it arrives.
        std::string seen;
        Clock::time_point ended{};
        char buf[4096];
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
            seen.append(buf, static_cast<std::size_t>(n));
            if (ended == Clock::time_point{} && seen.find(" passed, ") != std::string::npos) ended = Clock::now();
        }
        close(out[0]);
        int status = 0;
        const bool exited = rc == 0 && waitpid(pid, &status, 0) == pid;
        const auto gone = Clock::now();
        if (!exited || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || ended == Clock::time_point{}) {
            state.SkipWithError(("the run failed: " + seen).c_str());
            break;
        }
        const double ms = std::chrono::duration<double, std::milli>(gone - ended).count();
        worstMs = std::max(worstMs, ms);
        state.SetIterationTime(ms / 1000);
    }
    std::error_code ec;
    state.counters["hanging_lookups"] = static_cast<double>(fs::file_size(mark, ec));
    state.counters["worst_exit_ms"] = worstMs;
}
BENCHMARK(BM_ExitWithHangingLookup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
