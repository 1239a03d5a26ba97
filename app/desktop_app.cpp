// The desktop front end (see desktop_app.h).
#include "app/desktop_app.h"

#include <SDL.h>
#include <unistd.h>

#include <ctime>
#include <cstdlib>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>

#include "app/demo.h"
#include "app/scenario_runner.h"
#include "engine/audio/audio.h"
#include "engine/audio/sdl/sdl_audio.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/time/time.h"

namespace engine {

namespace {

// The counter has no fixed starting point, so only the difference between two calls means
// anything.
double nowSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// How long this process has existed, from the kernel's record of its start (10 ms steps);
// negative when that record cannot be read.
double processAgeMs() {
    std::ifstream f("/proc/self/stat");
    std::string line;
    if (!std::getline(f, line)) return -1;
    // The command name, field 2, stands in parentheses and may itself hold spaces or ')'.
    // Searching for the last ')' steps over it safely, and two characters further on field 3
    // begins.
    auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return -1;
    std::istringstream in(line.substr(close + 2));
    std::string tok;
    unsigned long long start = 0;
    // Field 22 is the start time in clock ticks since boot.
    for (int field = 3; field <= 22 && in >> tok; ++field)
        if (field == 22) start = std::strtoull(tok.c_str(), nullptr, 10);
    long hz = sysconf(_SC_CLK_TCK);
    timespec ts{};
    // CLOCK_BOOTTIME counts time spent suspended, as the kernel's start time does; a clock that
    // leaves it out would give too small an age after a suspend.
    if (start == 0 || hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return -1;
    double now = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    // For example, start 50000 at 100 ticks a second is 500 s; with the clock at 500.25 s the age
    // is 250 ms.
    return (now - static_cast<double>(start) / static_cast<double>(hz)) * 1000.0;
}

}  // namespace

// The runner with real frames: every frame a command runs is also drawn and shown.
class DesktopRunner : public ScenarioRunner {
public:
    // The app owns this runner and passes itself in, so the reference stays valid for the runner's
    // life.
    DesktopRunner(DesktopApp& app, RunnerOptions o, std::ostream& out, std::ostream& err)
        : ScenarioRunner(std::move(o), out, err), app_(app) {}
    // Replaces the runner's own frame loop, so frames asked for through it take in window events,
    // drawing and the swap.
    void runFrames(long frames) override {
        for (long i = 0; i < frames; ++i) {
            if (Application::quitRequested()) break;
            // The step is fixed at 1/fps, not measured, so a slow display does not change how much
            // game time a script sees.
            app_.frame(1.0 / fps());
        }
        // Done once per batch of frames, not per frame, and no longer once --after has produced
        // its picture.
        if (scripted && !app_.options_.screenshot.empty() && !app_.shotTaken_) {
            // Keep the latest picture: the script may end before --after comes.
            app_.capture(app_.lastScriptFrame_, app_.lastScriptW_, app_.lastScriptH_);
        }
    }
    // Set by runScript before play. It keeps checkScreenshot from quitting the program in
    // mid-script, and makes runFrames save pictures.
    bool scripted = false;

private:
    DesktopApp& app_;
};

// The streams are held by reference and must outlive the app.
DesktopApp::DesktopApp(DesktopOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

DesktopApp::~DesktopApp() {
    // The order matters: input lets go of the engine before the runner that owns it is destroyed,
    // and the drawing parts are released while the window's OpenGL context still exists.
    input_.detach();
    runner_.reset();  // the engine shuts down: prefs are committed, sources let go
    if (audio_) {
        // Audio owns the backend; audio_ is only a plain pointer to it and must not be used after
        // this.
        Audio::setBackend(nullptr);
        audio_ = nullptr;
    }
    text_.release();
    ui_.release();
    particles_.release();
    scene_.release();
    window_.close();
}

// Needs a runner, so it may be called only once open has created one.
Engine& DesktopApp::engine() { return runner_->engine(); }

bool DesktopApp::open(std::string& error) {
    openedAt_ = nowSeconds();
    WindowOptions wo;
    wo.width = options_.width;
    wo.height = options_.height;
    wo.fullscreen = options_.fullscreen;
    wo.vsync = options_.vsync;
    wo.hidden = options_.hidden;
    wo.title = "Zevrando";
    // The window comes first because the OpenGL calls below need its context.
    if (!window_.open(wo, error)) return false;
    Log::info("window open: OpenGL renderer " + window_.glRenderer());
    // The first thing on screen is the splash colour, at once.
    glClearColor(0.05f, 0.07f, 0.12f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    window_.swap();

    // A drawing part that fails to start is logged and the game carries on without it; only the
    // window and the runner's set-up can make open fail.
    if (!scene_.init()) Log::error("the 3D world cannot be drawn (shaders); only the UI shows");
    if (!particles_.init()) Log::error("the particles cannot be drawn (shaders)");
    text_.init(options_.fontDir.empty() ? TextCache::kDefaultFontDir : options_.fontDir);
    if (!ui_.init(&text_)) Log::error("the UI cannot be drawn (shaders)");

    runner_ = std::make_unique<DesktopRunner>(*this, options_.runner, out_, err_);
    std::string setupError;
    if (!runner_->setUp(setupError)) {
        error = setupError;
        runner_.reset();
        window_.close();
        return false;
    }
    // setUp starts the platform afresh; the desktop's link opener goes on after it.
    if (options_.openBrowser) Application::useSystemBrowser();
    else Application::setUrlOpener(nullptr);
    std::string product = Application::productName();
    // The name is read after setUp; when it is empty the title given at opening stays.
    if (!product.empty()) SDL_SetWindowTitle(window_.sdl(), product.c_str());
    input_.attach(engine(), &screens_);
    screens_.start();
    return true;
}

void DesktopApp::startDevices() {
    // Both run paths can call this; the work is done once.
    if (extrasStarted_) return;
    extrasStarted_ = true;
    // Sound and controllers start after the splash is up: opening a device can take a while.
    std::string why;
    if (auto backend = SdlAudioBackend::open(why)) {
        // The plain pointer is taken before the move, which leaves `backend` empty.
        audio_ = backend.get();
        Audio::setBackend(std::move(backend));
        Log::info("sound on: " + std::to_string(audio_->sampleRate()) + " Hz");
    } else {
        Log::warn("no audio device (" + why + "): the game runs silent");
    }
    pads_.start();
}

void DesktopApp::startGame() {
    runner_->start(false);  // loads the splash scene and runs (and shows) its first frame
    startDevices();
}

CanvasMapping DesktopApp::canvasMapping() const {
    PixelSize s = window_.drawableSize();
    return CanvasMapping::fit(s.width, s.height);
}

void DesktopApp::pollEvents() {
    SDL_Event ev;
    CanvasMapping map = canvasMapping();
    PixelSize win = window_.windowSize();
    // Scales window units to the mapping's: a mapping 2560 wide over a window 1280 wide gives 2. A
    // window of no width gives 1 instead of a division by zero.
    float ratio = win.width > 0 ? static_cast<float>(map.width) / static_cast<float>(win.width) : 1.0f;
    DesktopInput::Actions actions;
    while (SDL_PollEvent(&ev)) {
        // An event the controllers take goes no further.
        if (pads_.handle(ev)) continue;
        switch (ev.type) {
            case SDL_QUIT: Application::quit(); break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine().queueFocus(true);
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    engine().queueFocus(false);
                    // Keys let go while another window has the focus send no event here, so
                    // without this they would stay held.
                    input_.releaseAll();
                }
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // Refreshed at once, because later events in this same loop are placed with
                    // it.
                    map = canvasMapping();
                    win = window_.windowSize();
                    ratio = win.width > 0 ? static_cast<float>(map.width) / static_cast<float>(win.width) : 1.0f;
                }
                break;
            default: input_.handle(ev, map, ratio, actions); break;
        }
    }
    // Acted on once the queue is empty, so the window does not change shape while events are still
    // being handled.
    if (actions.toggleFullscreen) window_.toggleFullscreen();
}

bool DesktopApp::update(double dt) {
    lastDt_ = dt;
    // Events come before the engine's frame, so input counts in the frame it arrived for. A quit
    // found among them ends the update before the game advances.
    pollEvents();
    if (Application::quitRequested()) return false;
    input_.beforeFrame(pads_.state(), dt);
    engine().frame(dt);
    look_.driveAnimators(engine(), dt);
    screens_.update(dt);
    window_.allowScreenSaver(Application::sleepTimeout() != Application::SleepNeverSleep);
    return true;
}

bool DesktopApp::frame(double dt) {
    if (!update(dt)) return false;
    // A minimized window still runs the game but draws nothing, so a screenshot that falls due
    // then waits until the window is back.
    if (!window_.minimized()) {
        render();
        checkScreenshot();
        present();
    }
    return !Application::quitRequested();
}

void DesktopApp::render() {
    PixelSize size = window_.drawableSize();
    // A drawable size of 0 is raised to 1 to keep the sizes below valid.
    int w = std::max(1, size.width), h = std::max(1, size.height);
    // The world and the UI share the canvas rect; the rest of a window of another shape is a
    // plain dark letterbox.
    const CanvasMapping map = CanvasMapping::fit(w, h);
    const PixelBox box = map.canvasPixels();
    glViewport(0, 0, w, h);
    // glClear obeys the scissor box; left on, it would clear only part of the window.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(kLetterbox.r, kLetterbox.g, kLetterbox.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    WorldView view;
    view.x = box.x;
    view.y = box.y;
    view.width = std::max(1, box.width);
    view.height = std::max(1, box.height);
    world_.clear();
    if (Camera* cam = Camera::main()) {
        view.cameraPosition = cam->transform().position();
        view.cameraRotation = cam->transform().rotation();
        view.fieldOfView = cam->fieldOfView;
        view.nearClip = cam->nearClipPlane;
        view.farClip = cam->farClipPlane;
        view.orthographic = cam->orthographic;
        view.sky = RenderSettings::skybox;
        view.clearColor = cam->backgroundColor;
        collectWorld(engine(), &look_, world_);
        look_.finishWorld(world_, view.cameraPosition);
        view.mood = look_.mood();
    } else {
        // With no main camera the world lists stay empty and the background is black, but the UI
        // and screens are still drawn.
        view.drawSky = false;
        view.clearColor = Color::black();
    }
    scene_.draw(view, world_.items, world_.shadows);
    if (Camera::main()) {
        collectEffects(effects_);
        // Uses the view-projection of the scene drawn just before, so it has to follow
        // scene_.draw.
        particles_.draw(scene_.viewProjection(), view.cameraPosition, view.cameraRotation, effects_.marks, effects_.particles);
    }
    ui_.begin(map);
    ui_.drawCanvases(engine(), input_.pointerState(), &look_);
    screens_.draw(ui_);
    ui_.end();
    text_.endFrame();
}

void DesktopApp::present() {
    window_.swap();
    if (!firstShown_) {
        firstShown_ = true;
        // Counted from the start of open, so creating the window and setting up the game are
        // included. startupMs_ is negative when the process's age could not be read.
        firstFrameMs_ = (nowSeconds() - openedAt_) * 1000.0;
        startupMs_ = processAgeMs();
        char buf[128];
        std::snprintf(buf, sizeof buf, "first frame shown %.0f ms after the program started (%.0f ms after the window opened)",
                      startupMs_, firstFrameMs_);
        Log::info(buf);
    }
}

bool DesktopApp::writeScreenshot(const std::string& path) {
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    std::string error;
    // When capture fails, writePng is not tried and `error` stays empty, so the message gives no
    // reason.
    if (!capture(px, w, h) || !Window::writePng(path, px, w, h, error)) {
        err_ << "zevrando: the screenshot could not be written" << (error.empty() ? "" : ": " + error) << '\n';
        return false;
    }
    out_ << "zevrando: screenshot written to " << path << " (" << w << "x" << h << ")" << std::endl;
    return true;
}

void DesktopApp::checkScreenshot() {
    if (options_.screenshot.empty() || shotTaken_) return;
    auto* r = runner_.get();
    // The small margin absorbs rounding: 180 steps of 1/60 s can add up to slightly less than 3.
    bool due = Time::unscaledTimeAsDouble() + 1e-9 >= options_.after;
    if (r && r->scripted && !options_.afterGiven) due = false;  // a script's picture is its last frame
    if (!due) return;
    // Set before writing, so a failed write is not tried again every frame; shotFailed_ carries
    // the failure to the exit status.
    shotTaken_ = true;
    if (!writeScreenshot(options_.screenshot)) shotFailed_ = true;
    if (!(r && r->scripted)) Application::quit();
}

void DesktopApp::pace(std::uint64_t frameStart) {
    int fps = Application::targetFrameRate();
    if (fps <= 0) fps = 60;
    double budget = 1.0 / fps;
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / static_cast<double>(SDL_GetPerformanceFrequency());
    // No swap holds back a minimized window, so its frames are stretched to at least 1/30 s.
    if (window_.minimized()) budget = std::max(budget, 1.0 / 30);
    if (spent < budget) {
        double left = budget - spent;
        // SDL_Delay takes whole milliseconds and may oversleep, so it stops short and the loop
        // below waits out the rest. At 60 fps with 5 ms spent, 11.67 ms are left: it sleeps 10 and
        // spins about 1.67.
        if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
        while (static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / static_cast<double>(SDL_GetPerformanceFrequency()) < budget) {
        }
    }
}

int DesktopApp::run() {
    startGame();
    // Read after startGame, so loading time does not enter the first step.
    double last = nowSeconds();
    while (!Application::quitRequested()) {
        std::uint64_t start = SDL_GetPerformanceCounter();
        double now = nowSeconds();
        // A stall advances the game by 0.1 s at most: after 2 s without a frame, dt is 0.1.
        double dt = options_.fixedStep ? 1.0 / options_.runner.fps : std::clamp(now - last, 0.0, 0.1);
        last = now;
        frame(dt);
        // The game's frame rate is a ceiling even on a display that refreshes faster.
        pace(start);
    }
    return shotFailed_ ? 1 : 0;
}

int DesktopApp::runScript() {
    const std::string& file = options_.runner.script;
    std::string text, problem;
    if (!readScriptFile(file, text, problem)) {
        err_ << "zevrando: " << problem << '\n';
        return 2;
    }
    Script script = checkScript(text);
    // The whole script is checked before any of it runs, so a malformed one ends with status 2 and
    // no game state touched.
    if (!script.ok()) {
        for (const std::string& e : script.errors) err_ << file << ":" << e << '\n';
        err_ << file << ": the script is malformed; nothing was run\n";
        return 2;
    }
    runner_->scripted = true;
    startDevices();
    int status = runner_->play(script);
    input_.forgetEngine();
    // Reached when --after was not given or its time never came: the last picture kept by
    // runFrames is written instead.
    if (!options_.screenshot.empty() && !shotTaken_) {
        std::string error;
        if (lastScriptW_ > 0 && Window::writePng(options_.screenshot, lastScriptFrame_, lastScriptW_, lastScriptH_, error)) {
            out_ << "zevrando: screenshot written to " << options_.screenshot << " (" << lastScriptW_ << "x" << lastScriptH_
                 << ")" << std::endl;
        } else {
            err_ << "zevrando: the screenshot could not be written" << (error.empty() ? "" : ": " + error) << '\n';
            // A status the script has already set is kept; only a success becomes 1.
            status = status == 0 ? 1 : status;
        }
    }
    if (shotFailed_ && status == 0) status = 1;
    return status;
}

int runDesktop(const DesktopOptions& options, std::ostream& out, std::ostream& err) {
    std::string error;
    {
        // The inner block destroys the app before the fallback below, so its runner and window are
        // gone when runHeadless sets up a new one.
        DesktopApp app(options, out, err);
        if (app.open(error)) return options.runner.script.empty() ? app.run() : app.runScript();
    }
    // No window: say what is missing and play on without one.
    Log::warn("no window: " + error);
    err << "zevrando: no window (" << error << "); running headless instead" << std::endl;
    // A script named on the command line is still played; otherwise the demo runs.
    return runHeadless(options.runner, out, err);
}

}  // namespace engine
