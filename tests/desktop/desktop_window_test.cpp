// The window's own behaviour: focus changes reach OnApplicationFocus (the free credits pay on
// coming back), F11 toggles fullscreen, and the screen stays awake while the game asks for it.
#include "tests/desktop/desktop_fixture.h"

#include "engine/platform/application.h"

namespace zvtest {
namespace {

// Checks that window events, the F11 key and the sleep setting take effect between SDL and the
// game. FocusProbe records the focus callbacks in order, while DesktopWindow queues made-up window
// events for the app. A queued event or changed setting is followed by frames before the result is
// read.
class FocusProbe : public engine::Behaviour {
public:
    std::vector<bool> seen;
    void OnApplicationFocus(bool focused) override { seen.push_back(focused); }
};

class DesktopWindow : public DesktopTest {
protected:
    // Only queues the event; a later frame handles it. The window id addresses it to the app's own
    // window.
    void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = app_->window().id();
        SDL_PushEvent(&e);
    }
};

TEST_F(DesktopWindow, FocusChangesReachTheGame) {
    ZV_OPEN_OR_SKIP();
    loadScene("Menu");
    frames(2);
    auto* probe = engine().createObject("FocusProbe")->addComponent<FocusProbe>();
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frames(2);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frames(2);
    ASSERT_GE(probe->seen.size(), 2u);
    // Just the last two callbacks are compared, so earlier focus changes from the desktop do no
    // harm.
    EXPECT_FALSE(probe->seen[probe->seen.size() - 2]);
    EXPECT_TRUE(probe->seen.back());
}

TEST_F(DesktopWindow, F11TogglesFullscreen) {
    ZV_OPEN_OR_SKIP();
    loadScene("Menu");
    frames(2);
    ASSERT_FALSE(app_->window().fullscreen());
    // Held for two frames: a toggle on each frame would flip twice and end up windowed again.
    key(SDL_SCANCODE_F11, true);
    frames(2);
    key(SDL_SCANCODE_F11, false);
    frames(2);
    EXPECT_TRUE(app_->window().fullscreen());
    EXPECT_TRUE(SDL_GetWindowFlags(app_->window().sdl()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    key(SDL_SCANCODE_F11, true);
    frames(2);
    key(SDL_SCANCODE_F11, false);
    frames(2);
    EXPECT_FALSE(app_->window().fullscreen());
}

TEST_F(DesktopWindow, ScreenStaysAwakeWhileTheGameAsks) {
    ZV_OPEN_OR_SKIP();
    loadScene("Menu");
    engine::Application::setSleepTimeout(engine::Application::SleepNeverSleep);
    frames(2);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    // Hands the choice back to the system, which must let the screen saver run again.
    engine::Application::setSleepTimeout(engine::Application::SleepSystemSetting);
    frames(2);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

}  // namespace
}  // namespace zvtest
