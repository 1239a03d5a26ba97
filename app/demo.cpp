// The headless demo (see demo.h) and the director of the engine demo scene
// (assets/scenes/EngineDemo.json). Uses the runner's set-up so the demo starts exactly like a
// scenario run; prints log and journal lines and the scene as the seconds go by.
// Depends on app/scenario_runner.h, engine/tween, engine/ui, engine/scene_io.
#include "app/demo.h"

#include <cstdio>
#include <filesystem>
#include <ostream>

#include "app/scenario_runner.h"
#include "engine/core/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/scene_io/scene_io.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"

namespace engine {

// Drives the engine demo scene: a cube travels back and forth on eased move tweens, a title pulses
// on scale tweens, a UI text shows the game clock; each step is written to the log.
class EngineDemoDirector : public Behaviour {
public:
    Ref<GameObject> mover;
    Ref<GameObject> pulser;
    Ref<Text> clockText;
    float distance = 4;
    int trips = 0;

    void Start() override {
        char buf[48];
        std::snprintf(buf, sizeof buf, "demo %5.2f s: the cube sets off", Time::time());
        Log::info(buf);
        OnArrived();
        OnPulsed();
    }
    void Update() override {
        if (Text* t = clockText.get()) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "game time %.1f s", Time::time());
            if (t->text != buf) t->text = buf;
        }
        if (Time::time() >= nextReport_) {
            nextReport_ += 2;
            GameObject* m = mover.get();
            GameObject* p = pulser.get();
            char buf[160];
            std::snprintf(buf, sizeof buf, "demo %5.2f s: cube at x = %.2f, title scale %.2f, clock shows \"%s\"",
                          Time::time(), m ? m->transform.localPosition.x : 0.0f, p ? p->transform.localScale.x : 0.0f,
                          clockText ? clockText->text.c_str() : "");
            Log::info(buf);
        }
    }
    void OnArrived() {
        GameObject* m = mover.get();
        if (!m) return;
        if (trips > 0) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "demo %5.2f s: trip %d ends at x = %.2f", Time::time(), trips,
                          m->transform.localPosition.x);
            Log::info(buf);
        }
        float target = trips % 2 == 0 ? distance : -distance;
        ++trips;
        Tween::moveTo(m, {{"x", target}, {"islocal", true}, {"time", 2.0f}, {"easetype", "easeInOutQuad"},
                          {"oncomplete", "OnArrived"}, {"oncompletetarget", gameObject()}});
    }
private:
    float nextReport_ = 2;

public:
    void OnPulsed() {
        GameObject* p = pulser.get();
        if (!p) return;
        float s = p->transform.localScale.x > 1.2f ? 1.0f : 1.5f;
        Tween::scaleTo(p, {{"scale", Vec3{s, s, 1}}, {"time", 1.25f}, {"easetype", "easeOutBack"},
                           {"oncomplete", "OnPulsed"}, {"oncompletetarget", gameObject()}});
    }
};

ZV_TYPE(EngineDemoDirector, Behaviour) {
    t.field("mover", &EngineDemoDirector::mover);
    t.field("pulser", &EngineDemoDirector::pulser);
    t.field("clockText", &EngineDemoDirector::clockText);
    t.field("distance", &EngineDemoDirector::distance);
    t.field("trips", &EngineDemoDirector::trips);
    t.op("OnArrived", &EngineDemoDirector::OnArrived);
    t.op("OnPulsed", &EngineDemoDirector::OnPulsed);
}

namespace {

constexpr double EngineDemoSeconds = 10.0;
// Long enough for the game to sign in, reach the menu and ride its first level or two.
constexpr double GameDemoSeconds = 150.0;

std::string describeScene(Engine& e) {
    int objects = 0, active = 0;
    e.forEachObject([&](GameObject* g) {
        ++objects;
        if (g->activeInHierarchy()) ++active;
    });
    return "scene \"" + e.activeSceneName() + "\": " + std::to_string(objects) + " objects, " +
           std::to_string(active) + " active";
}

}  // namespace

int runDemo(const RunnerOptions& options, std::ostream& out, std::ostream& err) {
    RunnerOptions o = options;
    o.demo = true;
    o.headless = true;
    ScenarioRunner runner(o, out, err);
    std::string error;
    if (!runner.setUp(error)) {
        err << "zevrando: " << error << '\n';
        return 2;
    }
    // Log lines are printed below with the rest; only errors go to stderr as well.
    if (!o.verbose) Log::setEchoLevel(LogLevel::Error);
    Engine& e = runner.engine();
    std::error_code ec;
    std::string scene = "EngineDemo";
    if (std::filesystem::exists(SceneIO::assetRoot() + "/scenes/Splash.json", ec)) scene = "Splash";
    const double seconds = scene == "Splash" ? GameDemoSeconds : EngineDemoSeconds;
    out << "zevrando demo: " << (scene == "Splash" ? "the game playing itself from its splash scene" : "the engine demo scene")
        << ", " << seconds << " s of game time" << std::endl;
    if (!e.loadSceneNow(scene)) {
        err << "zevrando: the demo scene \"" << scene << "\" could not be loaded from " << SceneIO::assetRoot() << '\n';
        return 1;
    }
    std::string lastScene;
    std::size_t journalSeen = Journal::total();
    std::size_t logSeen = Log::total();
    const long framesPerReport = static_cast<long>(o.fps);
    for (double t = 0; t < seconds && !Application::quitRequested();) {
        runner.runFrames(framesPerReport);
        t += framesPerReport / o.fps;
        char head[32];
        std::snprintf(head, sizeof head, "[%5.1f s] ", Time::unscaledTimeAsDouble());
        for (const std::string& l : Log::since(logSeen)) out << l << '\n';
        logSeen = Log::total();
        for (const std::string& j : Journal::since(journalSeen)) out << head << "journal: " << j << '\n';
        journalSeen = Journal::total();
        if (e.activeSceneName() != lastScene || (static_cast<long>(t + 0.5) % 5 == 0 && scene == "Splash")) {
            out << head << describeScene(e) << '\n';
            lastScene = e.activeSceneName();
        }
        out.flush();
    }
    out << "demo finished after " << Time::unscaledTimeAsDouble() << " s (" << Time::frameCount() << " frames)" << std::endl;
    return 0;
}

int runHeadless(const RunnerOptions& options, std::ostream& out, std::ostream& err) {
    if (!options.script.empty()) return runScenarioFile(options, out, err);
    return runDemo(options, out, err);
}

}  // namespace engine
