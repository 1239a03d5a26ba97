// Speed of the frame loop's core: a frame with 10,000 active behaviours that have an empty Update
// (target: at most 1 ms), a frame with 100,000 routines waiting and none due (at most 0.1 ms), and
// a frame in which 10,000 waiting routines fall due and resume (at most 2 ms), both through the
// game-time queue and through one-frame waits. Each figure is the time of one frame.
// Depends on engine/core, engine/routine and Google Benchmark.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/routine/routine.h"

namespace {

constexpr double kFrame = 1.0 / 60;

class EmptyUpdate : public engine::Behaviour {
public:
    void Update() override {}
};

// Holds routines but runs no per-frame hook itself.
class Holder : public engine::Behaviour {
public:
    std::int64_t resumes = 0;
    engine::Routine WaitLong() {
        co_await engine::WaitForSeconds{1.0e6f};
    }
    // Due every frame through the timer queue (a wait shorter than a frame).
    engine::Routine TimedLoop() {
        for (;;) {
            co_await engine::WaitForSeconds{0.001f};
            ++resumes;
        }
    }
    engine::Routine FrameLoop() {
        for (;;) {
            co_await engine::nextFrame();
            ++resumes;
        }
    }
};

void BM_FrameWith10kEmptyUpdates(benchmark::State& state) {
    engine::Engine e;
    for (int i = 0; i < 10000; ++i) e.createObject("B" + std::to_string(i))->addComponent<EmptyUpdate>();
    e.frame(kFrame);  // Start runs once, outside the timing
    for (auto _ : state) e.frame(kFrame);
    state.counters["behaviours"] = 10000;
}
BENCHMARK(BM_FrameWith10kEmptyUpdates)->Unit(benchmark::kMicrosecond);

// The same frame with nothing in it: what the loop itself costs (hooks, prefs, web pump).
void BM_EmptyFrame(benchmark::State& state) {
    engine::Engine e;
    e.frame(kFrame);
    for (auto _ : state) e.frame(kFrame);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_FrameWith100kWaitingRoutines(benchmark::State& state) {
    engine::Engine e;
    for (int i = 0; i < 1000; ++i) {
        auto* h = e.createObject("H" + std::to_string(i))->addComponent<Holder>();
        for (int k = 0; k < 100; ++k) h->startRoutine(h->WaitLong(), "WaitLong");
    }
    e.frame(kFrame);
    if (e.routines().count() != 100000) state.SkipWithError("routines did not start");
    for (auto _ : state) e.frame(kFrame);
    state.counters["waiting"] = static_cast<double>(e.routines().count());
}
BENCHMARK(BM_FrameWith100kWaitingRoutines)->Unit(benchmark::kMicrosecond);

// Arg 0: the wait goes through the game-time queue; 1: a one-frame wait.
void BM_FrameResuming10kDueRoutines(benchmark::State& state) {
    const bool timed = state.range(0) == 0;
    engine::Engine e;
    Holder* holders[100];
    for (int i = 0; i < 100; ++i) {
        holders[i] = e.createObject("H" + std::to_string(i))->addComponent<Holder>();
        for (int k = 0; k < 100; ++k)
            holders[i]->startRoutine(timed ? holders[i]->TimedLoop() : holders[i]->FrameLoop(), "Loop");
    }
    e.frame(kFrame);
    std::int64_t before = 0;
    for (Holder* h : holders) before += h->resumes;
    for (auto _ : state) e.frame(kFrame);
    std::int64_t after = 0;
    for (Holder* h : holders) after += h->resumes;
    const double perFrame = static_cast<double>(after - before) / static_cast<double>(state.iterations());
    if (perFrame < 9999.5) state.SkipWithError("not every routine resumed each frame");
    state.counters["resumed_per_frame"] = perFrame;
    state.SetLabel(timed ? "WaitForSeconds" : "nextFrame");
}
BENCHMARK(BM_FrameResuming10kDueRoutines)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The scheduler alone, 100,000 waiting and none due: the cost that must not grow with the count.
void BM_SchedulerUpdate100kWaiting(benchmark::State& state) {
    engine::Engine e;
    for (int i = 0; i < 1000; ++i) {
        auto* h = e.createObject("H" + std::to_string(i))->addComponent<Holder>();
        for (int k = 0; k < 100; ++k) h->startRoutine(h->WaitLong(), "WaitLong");
    }
    double t = 0;
    std::int64_t frame = 1;
    for (auto _ : state) {
        t += kFrame;
        e.routines().setClock(t, t, ++frame);
        e.routines().update();
    }
}
BENCHMARK(BM_SchedulerUpdate100kWaiting)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
