// The desktop front end: one window that plays the same scenes the headless runner plays. It sets
// the game up exactly as the runner does (settings, overrides, seed, stored progress), then runs
// real frames: SDL events to input, the engine's frame, the animators' looks, the service screens,
// the world and the UI drawn, the frame shown; paced to the game's target frame rate (60 when it
// asks for none), with vsync when the display offers it.
// A scenario script can be played in the window too (--window --script): its frames are drawn as
// they run. --screenshot writes a PNG of the window after --after seconds of game time.
// Degrades instead of stopping: no audio device (silent), no font (no text), no game controller.
// Depends on app/desktop_*.h, app/scenario_runner.h, engine/render, kits (ads and services).
#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop_input.h"
#include "app/desktop_effects.h"
#include "app/desktop_look.h"
#include "app/command_line.h"
#include "app/desktop_services.h"
#include "engine/render/particle_renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/sdl_platform.h"
#include "engine/render/text_cache.h"
#include "engine/render/ui_renderer.h"
#include "engine/render/window.h"

namespace engine {

class DesktopRunner;
class SdlAudioBackend;

class DesktopApp {
public:
    // What a window of another shape than the canvas shows beside it.
    static constexpr Color kLetterbox{0, 0, 0, 1};

    DesktopApp(DesktopOptions options, std::ostream& out, std::ostream& err);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Opens the window and sets the game up (no scene yet). False with `error` when there is no
    // window to be had (no display, no OpenGL 3.3); nothing is left open then.
    bool open(std::string& error);
    // Loads the start scene and shows its first frame.
    void startGame();
    // The interactive loop until the game quits (or the screenshot is written). Exit status.
    int run();
    // Plays a checked script in the window. Exit status as the runner's.
    int runScript();

    // One frame of `dt` seconds: events, the engine, the screens, drawing. False once the game
    // asked to quit.
    bool frame(double dt);
    // The first half of frame(): events, the engine, the animators' looks, the screens. False
    // once the game asked to quit.
    bool update(double dt);
    // Draws the current state into the back buffer (frame() does it; benchmarks call it alone).
    void render();
    void present();
    void pollEvents();

    Engine& engine();
    Window& window() { return window_; }
    ServiceScreens& screens() { return screens_; }
    DesktopInput& input() { return input_; }
    CanvasMapping canvasMapping() const;
    SdlAudioBackend* audio() const { return audio_; }
    const DesktopOptions& options() const { return options_; }
    const SceneRenderer& sceneRenderer() const { return scene_; }
    const ParticleRenderer& particleRenderer() const { return particles_; }
    const UiRenderer& uiRenderer() const { return ui_; }
    UiRenderer& uiRenderer() { return ui_; }
    // Milliseconds from open() to the first frame on screen.
    double firstFrameMs() const { return firstFrameMs_; }
    // Milliseconds from the process's start to the first frame on screen (-1: unknown).
    double startupMs() const { return startupMs_; }

    // Screenshots.
    bool capture(std::vector<std::uint8_t>& rgba, int& w, int& h) const { return window_.readPixels(rgba, w, h); }
    bool writeScreenshot(const std::string& path);

    // Sound and game controllers (startGame and runScript start them after the first frame).
    void startDevices();

private:
    friend class DesktopRunner;
    void checkScreenshot();
    void pace(std::uint64_t frameStart);

    DesktopOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    Window window_;
    TextCache text_;
    SceneRenderer scene_;
    ParticleRenderer particles_;
    EffectsDrawList effects_;
    UiRenderer ui_;
    DesktopLook look_;
    ServiceScreens screens_;
    DesktopInput input_;
    Gamepads pads_;
    SdlAudioBackend* audio_ = nullptr;  // owned by Audio while installed
    std::unique_ptr<DesktopRunner> runner_;
    WorldDrawList world_;
    bool extrasStarted_ = false;
    bool shotTaken_ = false;
    bool shotFailed_ = false;
    bool firstShown_ = false;
    double openedAt_ = 0;
    double firstFrameMs_ = 0;
    double startupMs_ = -1;
    double lastDt_ = 1.0 / 60;
    std::vector<std::uint8_t> lastScriptFrame_;
    int lastScriptW_ = 0, lastScriptH_ = 0;
};

// The whole desktop path of main(): the window, or, when there is none, the headless demo (or
// the script headless) after saying why.
int runDesktop(const DesktopOptions& options, std::ostream& out, std::ostream& err);

}  // namespace engine
