// Speed of the persistent key-value store in the frame loop: one heavy frame of 10,000 writes and
// 10,000 reads plus its commit (target: at most 20 ms), and a typical frame of a few writes.
// Depends on engine/prefs and Google Benchmark; works in a temporary folder it removes again.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/prefs/prefs.h"
#include "tests/temp_dir.h"

namespace {

using zvtest::TempDir;

std::vector<std::string> makeKeys(int n) {
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) keys.push_back("CurrentLevelStar" + std::to_string(i) + "OfMode1");
    return keys;
}

// Arg 0: int values, 1: text values.
void BM_PrefsHeavyFrame(benchmark::State& state) {
    constexpr int kCount = 10000;
    const bool text = state.range(0) == 1;
    TempDir dir("zv_bench_prefs");
    engine::Prefs prefs;
    if (dir.path().empty() || !prefs.open(dir.path())) {
        state.SkipWithError("cannot open a store in a temporary folder");
        return;
    }
    const std::vector<std::string> keys = makeKeys(kCount);
    std::vector<std::string> texts;
    for (int i = 0; i < 64; ++i) texts.push_back("IsLevelUnlock value " + std::to_string(i));
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kCount; ++i) {
            if (text)
                prefs.setString(keys[static_cast<std::size_t>(i)], texts[static_cast<std::size_t>((i + frame) % 64)]);
            else
                prefs.setInt(keys[static_cast<std::size_t>(i)], i + frame);
        }
        long sum = 0;
        for (int i = 0; i < kCount; ++i) {
            if (text)
                sum += static_cast<long>(prefs.getString(keys[static_cast<std::size_t>(i)]).size());
            else
                sum += prefs.getInt(keys[static_cast<std::size_t>(i)]);
        }
        benchmark::DoNotOptimize(sum);
        prefs.commit();
    }
    if (prefs.dirty()) state.SkipWithError("commit failed");
    state.SetLabel("target <= 20 ms per frame");
    state.counters["commits"] = static_cast<double>(prefs.commitCount());
}
BENCHMARK(BM_PrefsHeavyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A usual frame: a handful of writes and reads, then the end-of-frame commit.
void BM_PrefsTypicalFrame(benchmark::State& state) {
    TempDir dir("zv_bench_prefs");
    engine::Prefs prefs;
    if (dir.path().empty() || !prefs.open(dir.path())) {
        state.SkipWithError("cannot open a store in a temporary folder");
        return;
    }
    const std::vector<std::string> keys = makeKeys(1000);
    for (const auto& k : keys) prefs.setInt(k, 1);
    prefs.commit();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        prefs.setInt("Coins", frame);
        prefs.setString("ComeFrom", frame % 2 ? "Com" : "");
        prefs.setInt(keys[static_cast<std::size_t>(frame % 1000)], frame);
        benchmark::DoNotOptimize(prefs.getInt("Coins") + prefs.getInt("Level"));
        prefs.commit();
    }
}
BENCHMARK(BM_PrefsTypicalFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
