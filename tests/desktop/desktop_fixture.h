// What the desktop tests share: a real game window (1280x720) set up like the program sets it up,
// fixed frames, synthetic SDL mouse and key events, the window's pixels, and canvas rectangles
// mapped to pixels. A machine without a display skips every test, saying so.
// Depends on app/desktop_app.h, engine/platform/scenario.h (names of game fields), SDL2, gtest.
#pragma once
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop_app.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/scenario.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui.h"
#include "tests/temp_dir.h"

namespace zvtest {

struct Pixels {
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    // Row 0 is the top of the window.
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // top-left origin, exclusive ends
    int area() const { return std::max(0, x1 - x0) * std::max(0, y1 - y0); }
};

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dataDir_.path().empty());
        engine::Log::setEchoLevel(engine::LogLevel::Error);
    }
    void TearDown() override { app_.reset(); }

    engine::DesktopOptions options() const {
        engine::DesktopOptions o;
        o.runner.dataDir = dataDir_.path();
        o.runner.assets = ZV_ASSET_DIR;
        o.width = 1280;
        o.height = 720;
        o.vsync = false;
        o.openBrowser = false;
        return o;
    }

    // Opens the window; false (and the test is skipped) without a display. With a display named
    // a window that will not open is a failure: a skip there would hide a broken front end.
    bool open(const engine::DesktopOptions& o) {
        std::string error;
        for (int attempt = 0; attempt < 3; ++attempt) {
            app_ = std::make_unique<engine::DesktopApp>(o, std::cout, std::cerr);
            if (app_->open(error)) {
                app_->startDevices();
                return true;
            }
            app_.reset();
            if (!displayNamed()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a display server still busy starting
        }
        skipReason_ = displayNamed() ? "the window did not open on the display named: " + error :
                                       "no display to open a window on (" + error + "); run the desktop tests under xvfb-run";
        return false;
    }
    static bool displayNamed() {
        const char* x = std::getenv("DISPLAY");
        const char* w = std::getenv("WAYLAND_DISPLAY");
        return (x && *x) || (w && *w);
    }
    bool open() { return open(options()); }

    engine::Engine& engine() { return app_->engine(); }
    engine::Prefs& prefs() { return engine().prefs(); }

    // A scene as the game reaches it, with the daily reward not yet due (it would cover the menu).
    void loadScene(const std::string& scene) {
        prefs().setString("DailyReward", "2099-01-01 00:00:00");
        ASSERT_TRUE(engine().loadSceneNow(scene)) << scene;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app_->frame(1.0 / 60);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    Pixels pixels() {
        Pixels p;
        EXPECT_TRUE(app_->capture(p.rgba, p.width, p.height));
        return p;
    }

    // A canvas rectangle in window pixels (top-left origin).
    PixelRect toPixels(engine::Rect canvas) const {
        engine::CanvasMapping m = app_->canvasMapping();
        engine::Vec2 a = m.toPixels(canvas.min()), b = m.toPixels(canvas.max());
        PixelRect r;
        r.x0 = std::max(0, static_cast<int>(std::floor(a.x)));
        r.x1 = std::min(m.width, static_cast<int>(std::ceil(b.x)));
        r.y0 = std::max(0, m.height - static_cast<int>(std::ceil(b.y)));
        r.y1 = std::min(m.height, m.height - static_cast<int>(std::floor(a.y)));
        return r;
    }
    // The window point (SDL mouse coordinates) of a canvas point.
    SDL_Point windowPoint(engine::Vec2 canvas) const {
        engine::CanvasMapping m = app_->canvasMapping();
        engine::Vec2 p = m.toPixels(canvas);
        return {static_cast<int>(std::lround(p.x)), m.height - static_cast<int>(std::lround(p.y))};
    }

    void pushMouse(Uint32 type, SDL_Point at) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = app_->window().id();
            e.motion.x = at.x;
            e.motion.y = at.y;
            e.motion.state = mouseHeld_ ? SDL_BUTTON_LMASK : 0;
        } else {
            e.button.windowID = app_->window().id();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = at.x;
            e.button.y = at.y;
            mouseHeld_ = type == SDL_MOUSEBUTTONDOWN;
        }
        SDL_PushEvent(&e);
    }
    void mouseDown(SDL_Point at) {
        pushMouse(SDL_MOUSEMOTION, at);
        pushMouse(SDL_MOUSEBUTTONDOWN, at);
    }
    void mouseUp(SDL_Point at) { pushMouse(SDL_MOUSEBUTTONUP, at); }
    void click(SDL_Point at) {
        mouseDown(at);
        frames(2);
        mouseUp(at);
        frames(2);
    }
    void key(SDL_Scancode sc, bool down, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = app_->window().id();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    // A key pressed and let go, a frame each.
    void tap(SDL_Scancode sc, Uint16 mod = KMOD_NONE) {
        key(sc, true, mod);
        frames(1);
        key(sc, false, mod);
        frames(1);
    }

    // A game field by the scenario runner's names ("Menu.currentPage").
    engine::Value field(const std::string& name) {
        engine::ScenarioTarget t;
        std::string why = engine::parseScenarioTarget(name, t);
        EXPECT_TRUE(why.empty()) << why;
        engine::ScenarioFound f = engine::findScenarioTarget(engine(), t);
        EXPECT_TRUE(f.error.empty()) << name << ": " << f.error;
        return f.value;
    }
    std::string text(const std::string& name) {
        engine::Value v = field(name);
        const std::string* s = std::get_if<std::string>(&v);
        return s ? *s : std::string("<not a text>");
    }

    // The live button a click on which runs `operation`, or null.
    engine::Button* buttonFor(const std::string& operation, std::optional<std::string> arg = std::nullopt) {
        for (engine::Button* b : engine().findObjectsOfType<engine::Button>())
            if (b->runsOperation(operation, arg) && b->isInteractable()) return b;
        return nullptr;
    }
    engine::Text* textShowing(const std::string& s) {
        for (engine::Text* t : engine().findObjectsOfType<engine::Text>())
            if (t->text == s && t->isActiveAndEnabled()) return t;
        return nullptr;
    }
    static engine::Rect rectOf(const engine::Component* c) {
        const auto* rt = c->gameObject()->getComponent<engine::RectTransform>();
        return rt ? rt->worldRectOnCanvas() : engine::Rect{};
    }

    zvtest::TempDir dataDir_{"zv-desktop"};  // outlives the app
    std::unique_ptr<engine::DesktopApp> app_;
    std::string skipReason_;
    bool mouseHeld_ = false;
};

// Pixels of `r` within `tolerance` (per channel) of a colour.
inline int countNear(const Pixels& p, PixelRect r, engine::Color c, int tolerance) {
    int n = 0;
    const int cr = static_cast<int>(c.r * 255 + 0.5f), cg = static_cast<int>(c.g * 255 + 0.5f), cb = static_cast<int>(c.b * 255 + 0.5f);
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const std::uint8_t* q = p.at(x, y);
            if (std::abs(q[0] - cr) <= tolerance && std::abs(q[1] - cg) <= tolerance && std::abs(q[2] - cb) <= tolerance) ++n;
        }
    return n;
}

// Distinct colours (quantised) in the whole window: a blank or one-colour frame has very few.
inline std::size_t distinctColours(const Pixels& p) {
    std::vector<bool> seen(1 << 15, false);
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
        int k = ((p.rgba[i] >> 3) << 10) | ((p.rgba[i + 1] >> 3) << 5) | (p.rgba[i + 2] >> 3);
        if (!seen[static_cast<std::size_t>(k)]) {
            seen[static_cast<std::size_t>(k)] = true;
            ++n;
        }
    }
    return n;
}

inline double meanLuma(const Pixels& p, PixelRect r) {
    double s = 0;
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const std::uint8_t* q = p.at(x, y);
            s += 0.3 * q[0] + 0.59 * q[1] + 0.11 * q[2];
            ++n;
        }
    return n ? s / n : 0;
}

// Skips without a display; fails when a display is named and the window still does not open.
#define ZV_OPEN_WITH_OR_SKIP(options)                   \
    do {                                                \
        if (!open(options)) {                           \
            if (displayNamed()) FAIL() << skipReason_;  \
            GTEST_SKIP() << skipReason_;                \
        }                                               \
    } while (0)
#define ZV_OPEN_OR_SKIP() ZV_OPEN_WITH_OR_SKIP(options())

}  // namespace zvtest
