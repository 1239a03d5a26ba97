// Speed of the desktop window under Mesa's software renderer (llvmpipe), at 1280x720:
//   BM_BusiestLevel   whole frames (input, the game's frame, world and UI drawn, shown) of the level
//                     with the most objects, a rally car driven with the gas held; reports the
//                     median and 99th percentile frame times. Target: median <= 8 ms, p99 <= 12 ms.
//   BM_BusiestLevelFullParticles  the same with the particle pool kept full in front of the car.
//   BM_SplashStartup  from the program's start (the kernel's record, as the program reports it in
//                     its log) to the splash scene's first frame on screen; also, in this process,
//                     from opening the window to that frame, and the whole run of a program that
//                     quits after a screenshot half a second in. Target: 300 ms.
//   BM_PeakMemory     the peak resident memory of the program playing the busiest level for ten
//                     seconds in its window. Target: at most 160 MB.
// Needs a display: without one it runs itself again under xvfb-run (Debian's xvfb).
// Depends on app/desktop_app.h (the front end), the game's scenes and Google Benchmark.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <epoxy/gl.h>

#include "app/desktop_app.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "kits/effects/particles.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/player_locator.h"
#include "tests/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The level template with the most objects in it (its file names "name" once per object).
int busiestLevel() {
    int best = 1;
    std::size_t most = 0;
    for (int n = 1; n <= 40; ++n) {
        std::ifstream in(std::string(ZV_ASSET_DIR) + "/templates/levels/Level" + std::to_string(n) + ".json");
        if (!in) continue;
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        std::size_t count = 0;
        for (std::size_t at = text.find("\"name\""); at != std::string::npos; at = text.find("\"name\"", at + 1)) ++count;
        if (count > most) {
            most = count;
            best = n;
        }
    }
    return best;
}

engine::DesktopOptions windowOptions(const fs::path& data) {
    engine::DesktopOptions o;
    o.runner.dataDir = data.string();
    o.runner.assets = ZV_ASSET_DIR;
    o.width = 1280;
    o.height = 720;
    o.vsync = false;
    o.openBrowser = false;
    return o;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t i = static_cast<std::size_t>(std::clamp(p * static_cast<double>(v.size() - 1), 0.0, static_cast<double>(v.size() - 1)));
    return v[i];
}

// Keeps the particle pool full in front of the player: the most the particles can cost a frame.
void fillParticles() {
    engine::GameObject* p = kits::PlayerLocator::player();
    engine::Vec3 at = p ? p->transform.position() + p->transform.rotation() * engine::Vec3{0, 1, 6} : engine::Vec3{};
    while (kits::Effects::pool().alive() < kits::ParticlePool::kCapacity) kits::Effects::burst(kits::Burst::Crash, at);
}

void busiestLevelFrames(benchmark::State& state, bool fullPool) {
    engine::Log::setEchoLevel(engine::LogLevel::Error);
    const int level = busiestLevel();
    zvtest::TempDir dir("zv_bench_render_level");
    const fs::path data = dir.path();
    std::vector<double> frames, game, draw, show;
    std::string renderer;
    for (auto _ : state) {
        engine::DesktopApp app(windowOptions(data), std::cout, std::cerr);
        std::string error;
        if (!app.open(error)) {
            state.SkipWithError(("no window: " + error).c_str());
            return;
        }
        renderer = app.window().glRenderer();
        app.engine().prefs().setInt("Level", level);
        app.engine().prefs().setInt("CarMode", 1);
        app.engine().prefs().setString("DailyReward", "2099-01-01 00:00:00");
        if (!app.engine().loadSceneNow("InGame")) {
            state.SkipWithError("the InGame scene did not load");
            return;
        }
        // Warm up (first textures, shaders, the level's start), then drive and time.
        for (int i = 0; i < 60; ++i) app.frame(1.0 / 60);
        kits::ScreenControls::hold(kits::DriveControl::Gas, 1);
        using Clock = std::chrono::steady_clock;
        auto msBetween = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        for (int i = 0; i < 600; ++i) {
            if (fullPool) fillParticles();
            auto t0 = Clock::now();
            app.update(1.0 / 60);
            auto t1 = Clock::now();
            app.render();
            glFinish();
            auto t2 = Clock::now();
            app.present();
            glFinish();
            auto t3 = Clock::now();
            double ms = msBetween(t0, t3);
            frames.push_back(ms);
            game.push_back(msBetween(t0, t1));
            draw.push_back(msBetween(t1, t2));
            show.push_back(msBetween(t2, t3));
            state.SetIterationTime(ms / 1000.0);
        }
        kits::ScreenControls::release(kits::DriveControl::Gas);
    }
    double median = percentile(frames, 0.5), p99 = percentile(frames, 0.99);
    state.counters["level"] = level;
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["fps_median"] = median > 0 ? 1000.0 / median : 0;
    state.counters["game_ms"] = percentile(game, 0.5);
    state.counters["draw_ms"] = percentile(draw, 0.5);
    state.counters["show_ms"] = percentile(show, 0.5);
    state.SetLabel(renderer + (median <= 8 && p99 <= 12 ? ", within target" : ", OVER TARGET (median 8 ms, p99 12 ms)"));
}

void BM_BusiestLevel(benchmark::State& state) { busiestLevelFrames(state, false); }
void BM_BusiestLevelFullParticles(benchmark::State& state) { busiestLevelFrames(state, true); }

// The high-water mark of a running process's own memory, 0 once it is gone. The rusage of a
// spawned child is no use here: Linux carries the spawning process's resident size over the exec,
// so after the in-process benchmarks it reported this benchmark's own peak, not the program's.
long highWaterKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Runs the program; its stdout goes to `out`. Returns the exit status, and its peak memory.
int runProgram(const std::vector<std::string>& args, std::string& out, long& maxRssKb, double& seconds) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipeFd[1], 1);
    posix_spawn_file_actions_adddup2(&fa, pipeFd[1], 2);
    posix_spawn_file_actions_addclose(&fa, pipeFd[0]);
    std::vector<std::vector<char>> store;
    std::vector<char*> argv;
    for (const std::string& a : args) {
        store.emplace_back(a.begin(), a.end());
        store.back().push_back('\0');
    }
    for (auto& s : store) argv.push_back(s.data());
    argv.push_back(nullptr);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(pipeFd[1]);
    if (rc != 0) {
        close(pipeFd[0]);
        return -1;
    }
    // Its high-water mark, looked at while it runs (it only grows, so the last look is near its end).
    std::atomic<bool> done{false};
    std::atomic<long> peak{0};
    std::thread watch([&] {
        while (!done) {
            peak = std::max(peak.load(), highWaterKb(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    done = true;
    watch.join();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    maxRssKb = peak;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_SplashStartup(benchmark::State& state) {
    engine::Log::setEchoLevel(engine::LogLevel::Error);
    zvtest::TempDir dir("zv_bench_render_splash");
    const fs::path data = dir.path();
    std::vector<double> inProcess, fromStart, whole;
    const std::regex said("first frame shown ([0-9]+) ms after the program started");
    for (auto _ : state) {
        {
            engine::DesktopApp app(windowOptions(data), std::cout, std::cerr);
            std::string error;
            if (!app.open(error)) {
                state.SkipWithError(("no window: " + error).c_str());
                return;
            }
            app.startGame();
            inProcess.push_back(app.firstFrameMs());
        }
        std::string out;
        long rss = 0;
        double secs = 0;
        fs::path shot = data / "first.png";
        int status = runProgram({std::string(ZV_BINARY_DIR) + "/zevrando", "--verbose", "--data-dir", data.string(),
                                 "--no-browser", "--no-vsync", "--screenshot", shot.string(), "--after", "0.5"},
                                out, rss, secs);
        std::smatch m;
        if (status != 0 || !std::regex_search(out, m, said)) {
            state.SkipWithError("the program did not report its first frame");
            return;
        }
        fromStart.push_back(std::stod(m[1].str()));
        whole.push_back(secs * 1000);
        state.SetIterationTime(fromStart.back() / 1000.0);
    }
    double startup = percentile(fromStart, 0.5);
    state.counters["first_frame_ms"] = startup;
    state.counters["window_to_frame_ms"] = percentile(inProcess, 0.5);
    state.counters["start_to_exit_ms"] = percentile(whole, 0.5);
    state.SetLabel(startup <= 300 ? "splash within 300 ms of process start" : "SPLASH LATER THAN 300 ms");
}

void BM_PeakMemory(benchmark::State& state) {
    zvtest::TempDir dir("zv_bench_render_memory");
    const fs::path data = dir.path();
    fs::path script = data / "busiest.scn";
    {
        std::ofstream s(script);
        s << "set text DailyReward \"2099-01-01 00:00:00\"\nset int Level " << busiestLevel()
          << "\nset int CarMode 1\nscene InGame\nhold gas 1\nwait 10\n";
    }
    long peakKb = 0;
    for (auto _ : state) {
        std::string out;
        long rss = 0;
        double secs = 0;
        int status = runProgram({std::string(ZV_BINARY_DIR) + "/zevrando", "--window", "--script", script.string(),
                                 "--data-dir", data.string(), "--no-browser", "--no-vsync"},
                                out, rss, secs);
        if (status != 0) {
            state.SkipWithError("the program did not play the level");
            return;
        }
        peakKb = std::max(peakKb, rss);
        state.SetIterationTime(secs);
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.SetLabel(peakKb <= 160 * 1024 ? "within 160 MB" : "OVER 160 MB");
}

BENCHMARK(BM_BusiestLevel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_BusiestLevelFullParticles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_SplashStartup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // A display is needed; a machine without one gets a virtual one.
    const char* display = std::getenv("DISPLAY");
    if ((!display || !*display) && !std::getenv("ZV_BENCH_UNDER_XVFB")) {
        setenv("ZV_BENCH_UNDER_XVFB", "1", 1);
        std::vector<std::string> args{"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", argv[0]};
        for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
        std::vector<char*> av;
        for (auto& a : args) av.push_back(a.data());
        av.push_back(nullptr);
        execvp("xvfb-run", av.data());
        std::cerr << "bench_render: no display and no xvfb-run (install xvfb): nothing measured\n";
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
