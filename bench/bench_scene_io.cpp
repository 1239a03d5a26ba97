// Speed of scene files: loading a generated 5,000-object scene file (three components per object,
// references between objects, a list of records) through the engine's scene load, wake included
// (target: at most 50 ms), and building a small template again and again from its cached parse.
// Depends on engine/scene_io, engine/core and Google Benchmark; writes its files to a temporary
// folder it removes again.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/scene_io/json_reader.h"
#include "engine/scene_io/scene_io.h"
#include "tests/temp_dir.h"

namespace bench_sio {

// Generates a large scene and a small template as JSON text, writes them to a scratch folder and
// times the engine reading them back. objectEntry writes one object, makeScene joins the objects
// into a scene, and AssetDir stores the files under the folder the benchmarks set as asset root.
// The component types between them hold numbers, a vector, a flag, an enum, text, a colour,
// references and records, so a load covers those field kinds. Registered field names must match
// the keys in the generated JSON.
enum class BenchMode { Idle, Patrol, Chase };
ZV_ENUM(BenchMode, {{"Idle", BenchMode::Idle}, {"Patrol", BenchMode::Patrol}, {"Chase", BenchMode::Chase}});

class BenchMover : public engine::Behaviour {
public:
    float speed = 0;
    engine::Vec3 direction;
    bool loop = false;
    BenchMode mode = BenchMode::Idle;
    void Awake() override { ++awakes; }
    // Shared by all instances. BM_LoadScene5000 zeroes it before each timed load, so the final
    // value counts the last load alone.
    static inline int awakes = 0;
};
ZV_TYPE(BenchMover, engine::Behaviour) {
    t.field("speed", &BenchMover::speed);
    t.field("direction", &BenchMover::direction);
    t.field("loop", &BenchMover::loop);
    t.field("mode", &BenchMover::mode);
}

struct BenchStep {
    std::string operation;
    engine::Ref<engine::GameObject> target;
};
ZV_RECORD(BenchStep) {
    r.field("operation", &BenchStep::operation);
    r.field("target", &BenchStep::target);
}

class BenchLink : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> target;
    engine::Ref<BenchMover> mover;
    std::vector<BenchStep> steps;
};
ZV_TYPE(BenchLink, engine::Behaviour) {
    t.field("target", &BenchLink::target);
    t.field("mover", &BenchLink::mover);
    t.field("steps", &BenchLink::steps);
}

class BenchLabel : public engine::Behaviour {
public:
    std::string text;
    engine::Color color;
    int size = 0;
};
ZV_TYPE(BenchLabel, engine::Behaviour) {
    t.field("text", &BenchLabel::text);
    t.field("color", &BenchLabel::color);
    t.field("size", &BenchLabel::size);
}

namespace fs = std::filesystem;

constexpr int kRoots = 500;
constexpr int kChildrenPerRoot = 9;  // 500 roots x (1 + 9) = 5,000 objects

// Returns one object as JSON without its closing brace, so that makeScene can add either the brace
// or a list of children. A child of -1 stands for the root itself. Item names repeat in every
// group, so references use the whole path, such as Group499/Item8.
std::string objectEntry(int root, int child) {
    std::string name = child < 0 ? "Group" + std::to_string(root) : "Item" + std::to_string(child);
    std::string self = "Group" + std::to_string(root) + (child < 0 ? "" : "/" + name);
    // The target lies in the next group, and the last group wraps to the first: root 499, child 8
    // gives Group0/Item0. A root's child of -1 also gives Item0, since 9 % 9 is 0. The 9 must
    // follow kChildrenPerRoot.
    std::string other = "Group" + std::to_string((root + 1) % kRoots) + "/Item" + std::to_string((child + 1 + 9) % 9);
    // Runs from 0 to 4999 without repeats and varies the values below: k = 4999 gives layer 7, x
    // 1.5 and speed 7.25.
    int k = root * 10 + child + 1;
    std::string s;
    s += "{\"name\": \"" + name + "\", \"tag\": \"Untagged\", \"layer\": " + std::to_string(k % 8) +
         ", \"position\": [" + std::to_string(k % 17) + ".5, 0, " + std::to_string(k % 5) +
         "], \"rotation\": {\"euler\": [0, " + std::to_string(k % 360) + ", 0]}, \"scale\": [1, 1, 1],\n";
    s += " \"components\": [\n";
    s += "  {\"type\": \"BenchMover\", \"fields\": {\"speed\": " + std::to_string(k % 13) +
         ".25, \"direction\": [0, 0, 1], \"loop\": true, \"mode\": \"Patrol\"}},\n";
    s += "  {\"type\": \"BenchLink\", \"fields\": {\"target\": \"@" + other + "\", \"mover\": \"@" + self +
         "\", \"steps\": [{\"operation\": \"OnPlay\", \"target\": \"@" + self + "\"}]}},\n";
    s += "  {\"type\": \"BenchLabel\", \"enabled\": true, \"fields\": {\"text\": \"Label number " + std::to_string(k) +
         "\", \"color\": \"#FFCC00FF\", \"size\": 24}}\n ]";
    return s;
}

std::string makeScene() {
    std::string s = "{\"scene\": \"Bench\", \"objects\": [\n";
    for (int r = 0; r < kRoots; ++r) {
        if (r) s += ",\n";
        s += objectEntry(r, -1);
        s += ",\n \"children\": [\n";
        for (int c = 0; c < kChildrenPerRoot; ++c) {
            if (c) s += ",\n";
            s += "  " + objectEntry(r, c) + "}";
        }
        // Closes the children list and then the root object that objectEntry left open.
        s += "]}";
    }
    s += "\n]}\n";
    return s;
}

class AssetDir {
public:
    AssetDir() {
        // Leaves the path empty and writes nothing; the benchmarks test path() before they go on.
        if (dir_.path().empty()) return;
        fs::create_directories(dir_ / "scenes");
        fs::create_directories(dir_ / "templates");
        std::string scene = makeScene();
        bytes_ = scene.size();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a load can read it.
        std::ofstream(dir_ / "scenes/Bench.json") << scene;
        std::ofstream(dir_ / "scenes/Empty.json") << R"({"scene": "Empty", "objects": []})";
        std::ofstream(dir_ / "templates/Unit.json")
            << R"({"object": {"name": "Unit", "components": [{"type": "BenchMover", "fields": {"speed": 2}}],
                  "children": [{"name": "Arm", "components": [
                    {"type": "BenchLink", "fields": {"target": "@Unit", "mover": "@Unit"}}]}]}})";
    }
    const std::string& path() const { return dir_.path(); }
    std::size_t sceneBytes() const { return bytes_; }

private:
    zvtest::TempDir dir_{"zv_bench_sio"};
    std::size_t bytes_ = 0;
};

void BM_LoadScene5000(benchmark::State& state) {
    // Declared before the engine, so it is destroyed after it and the files outlast the engine.
    AssetDir dir;
    if (dir.path().empty()) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    engine::SceneIO::setAssetRoot(dir.path());
    engine::Engine e;
    std::size_t objects = 0;
    for (auto _ : state) {
        // Loading the empty scene with the clock stopped keeps the removal of the previous 5,000
        // objects out of the figure.
        state.PauseTiming();
        e.loadSceneNow("Empty");
        BenchMover::awakes = 0;
        state.ResumeTiming();
        if (!e.loadSceneNow("Bench")) {
            state.SkipWithError("the scene did not load");
            return;
        }
    }
    e.forEachObject([&](engine::GameObject*) { ++objects; });
    // These checks run once, on the scene the last pass left loaded. A load that returned true
    // still fails the benchmark if it left messages in the report.
    if (!engine::SceneIO::lastReport().empty()) {
        state.SkipWithError(engine::SceneIO::lastReport().front().c_str());
        return;
    }
    // 500 roots with 9 children each make 5,000 objects, with one BenchMover apiece. Both numbers
    // must change together with kRoots or kChildrenPerRoot.
    if (objects != 5000 || BenchMover::awakes != 5000) {
        state.SkipWithError("the scene is not what was generated");
        return;
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["fileKiB"] = static_cast<double>(dir.sceneBytes()) / 1024.0;
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseScene5000(benchmark::State& state) {
    const std::string text = makeScene();
    for (auto _ : state) {
        // A new document each pass, so its destruction is timed along with the parse.
        engine::JsonDoc doc;
        if (!doc.parse(text)) {
            state.SkipWithError(doc.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(&doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseScene5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildTemplate(benchmark::State& state) {
    AssetDir dir;
    if (dir.path().empty()) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    engine::SceneIO::setAssetRoot(dir.path());
    engine::Engine e;
    for (auto _ : state) {
        // The pointer owns the tree and deletes it at the end of the pass, so the time covers both
        // building and freeing the two objects.
        std::unique_ptr<engine::GameObject> tree(engine::SceneIO::buildTemplate(e, "Unit"));
        if (!tree) {
            state.SkipWithError("the template did not build");
            return;
        }
        benchmark::DoNotOptimize(tree.get());
    }
}
BENCHMARK(BM_BuildTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace bench_sio

BENCHMARK_MAIN();
