// The headless scenario runner (see scenario_runner.h).
#include "app/scenario_runner.h"

#include <filesystem>
#include <fstream>
#include <ostream>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/platform/settings.h"
#include "engine/prefs/prefs.h"
#include "engine/scene_io/scene_io.h"
#include "engine/time/outside_work.h"

namespace engine {

// Keeps its own copy of the options, since setUp() fills in the default folders. The streams are
// held by reference and must outlive the runner.
ScenarioRunner::ScenarioRunner(RunnerOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

// play() resets `engine_` after its own shutdown, so this one runs only when play() did not
// finish, as in a replay. The journal echo is shared by the process and must not leak into the
// next run.
ScenarioRunner::~ScenarioRunner() {
    if (engine_) engine_->shutdown();
    Journal::setEcho(false);
}

// Must succeed before start(), play() or engine() is used: a refused override returns while
// `engine_` is still null.
bool ScenarioRunner::setUp(std::string& error) {
    if (options_.assets.empty()) options_.assets = defaultAssetDir();
    if (options_.dataDir.empty()) options_.dataDir = defaultDataDir();
    // A run in a process that already ran one (tests, benchmarks) starts from the same state.
    Application::reset();
    Input::reset();
    if (options_.verbose) {
        Journal::setEcho(true);
        Log::setEchoLevel(LogLevel::Info);
    }

    std::string settingsFile = options_.assets + "/config/settings.toml";
    std::error_code ec;
    if (std::filesystem::exists(settingsFile, ec)) {
        std::vector<std::string> problems;
        Settings::loadFile(settingsFile, problems);
        for (const std::string& p : problems) Log::warn("settings: " + p);
    } else {
        Log::info("no settings file at " + settingsFile + "; defaults are used");
    }
    // The demo is the game playing itself: the autopilot's demo, when the game is built in.
    // A --set of the same key still wins.
    if (options_.demo && Settings::has("game.autopilot")) Settings::set("game.autopilot", "demo");
    // Applied in command-line order after the settings file, so the last --set of a key wins. The
    // first refused one ends set-up.
    for (const std::string& kv : options_.sets)
        if (!Settings::applyOverride(kv, error)) return false;

    Random::seed(options_.seed);
    SceneIO::setAssetRoot(options_.assets);
    engine_ = std::make_unique<Engine>();
    if (!engine_->prefs().open(options_.dataDir))
        Log::warn("the stored progress cannot be kept in " + options_.dataDir +
                  " now; it stays in memory and is written once the store can be");
    // The marks begin after set-up, so log and journal lines written up to here lie before them.
    logMark_ = Log::total();
    journalMark_ = Journal::total();
    return true;
}

// Only the first call has an effect. When a `scene` line follows, the runner just counts as
// started, and that command does the loading.
void ScenarioRunner::start(bool sceneLineFollows) {
    if (started_) return;
    started_ = true;
    if (sceneLineFollows) return;
    // A replay shows its level straight away.
    const char* scene = options_.replay.empty() ? StartScene : ReplayScene;
    // A scene that fails to load is counted as a failure and does not end the run.
    if (!engine_->loadSceneNow(scene))
        fail(std::string("the start scene \"") + scene + "\" loaded",
             std::string("no scene \"") + scene + "\" in " + options_.assets + "/scenes");
    runFrames(1);
}

// May play fewer frames than asked, because a quit request is checked before each one. At 50 fps
// each frame advances the game by 0.02 s, however long it really takes.
void ScenarioRunner::runFrames(long frames) {
    const double dt = 1.0 / options_.fps;
    for (long i = 0; i < frames; ++i) {
        if (Application::quitRequested()) return;
        // Races, except while the game waits on the outside world (see outside_work.h).
        OutsideWork::paceFrame(engine_->time().unscaledTime + dt);
        engine_->frame(dt);
    }
}

// Counts and prints but does not stop the script. The line number is that of the command being
// played, or 0 when no script line has run.
void ScenarioRunner::fail(const std::string& expected, const std::string& found) {
    ++failed_;
    out_ << "FAIL " << line_ << ": " << expected << " / " << found << '\n';
}

void ScenarioRunner::mark() {
    logMark_ = Log::total();
    journalMark_ = Journal::total();
}

// Commands marked `beforeStart` run with no scene loaded; the first other command starts the game
// before it runs. With two such commands followed by an ordinary one, the start scene loads just
// before the third.
int ScenarioRunner::play(const Script& script) {
    for (const ScriptLine& sl : script.lines) {
        // Set before start(), so a start scene that fails to load is reported against the line
        // that triggered it.
        line_ = sl.line;
        if (!started_ && !sl.command->beforeStart) start(sl.command->name == "scene");
        if (options_.verbose) out_ << "> " << sl.line << ": " << sl.text << '\n';
        sl.command->run(*this, sl.args);
    }
    // A script that is empty or holds only preparing lines still starts the game, so a broken
    // start scene fails it too.
    if (!started_) start(false);
    out_ << passed_ << " passed, " << failed_ << " failed" << std::endl;
    engine_->shutdown();
    engine_.reset();
    return failed_ > 0 ? 1 : 0;
}

int runScenarioFile(const RunnerOptions& options, std::ostream& out, std::ostream& err) {
    std::string text, problem;
    if (!readScriptFile(options.script, text, problem)) {
        err << "zevrando: " << problem << '\n';
        return 2;
    }
    Script script = checkScript(text);
    if (!script.ok()) {
        // Each error already begins with its line number, so the output reads as path:3: message.
        for (const std::string& e : script.errors) err << options.script << ":" << e << '\n';
        err << options.script << ": the script is malformed (" << script.errors.size()
            << (script.errors.size() == 1 ? " error" : " errors") << "); nothing was run\n";
        return 2;
    }
    ScenarioRunner runner(options, out, err);
    std::string error;
    if (!runner.setUp(error)) {
        err << "zevrando: " << error << '\n';
        return 2;
    }
    return runner.play(script);
}

}  // namespace engine
