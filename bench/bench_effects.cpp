// Cost of the effects kit per frame with everything at its cap: the particle pool full (1024
// puffs, refilled by a crash burst whenever bursts have died) and the skid-mark ring full,
// stepped by one 60 Hz frame. Target: at most 0.1 ms, a small share of the 8 ms frame.
// Depends on kits/effects and Google Benchmark.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "kits/effects/particles.h"

namespace {

void BM_ParticleUpdateFullPool(benchmark::State& state) {
    using kits::Effects;
    Effects::reset();
    for (int i = 0; i < kits::SkidMarks::kCapacity; ++i) Effects::skid({});
    auto fill = [] {
        while (Effects::pool().alive() < kits::ParticlePool::kCapacity) Effects::burst(kits::Burst::Crash, {0, 1, 0});
    };
    fill();
    int lowest = kits::ParticlePool::kCapacity;
    for (auto _ : state) {
        Effects::update(1.0f / 60);
        benchmark::DoNotOptimize(Effects::pool().particles().data());
        state.PauseTiming();
        lowest = std::min(lowest, Effects::pool().alive());
        fill();
        state.ResumeTiming();
    }
    state.counters["pool"] = kits::ParticlePool::kCapacity;
    state.counters["alive_min"] = lowest;
    state.counters["marks"] = Effects::marks().count();
}

}  // namespace

BENCHMARK(BM_ParticleUpdateFullPool)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
