// Input reaches the game: a synthetic click runs the button's operation, a held pedal drives, the
// device back key and the exit dialog quit cleanly, the arrows tilt in the tilt scheme, a game
// controller's trigger is the gas, and a mouse drag on the free screen or the right stick turns the
// view round the vehicle (a drag that starts on a pedal does not). The keyboard works the menus
// through the focus ring (drawn round the focused button) and shifts the gear lever in play; the
// d-pad steers like the arrow keys in play and moves the ring in the menus, where in play the
// left shoulder steps the ring as Tab does.
#include "tests/desktop/desktop_fixture.h"

#include <functional>
#include <vector>

#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/sdl/sdl_system.h"
#include "engine/ui/ui_hit.h"
#include "kits/vehicle/car_camera.h"
#include "kits/vehicle/car_controller.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/vehicle_settings.h"

namespace zvtest {
namespace {

class DesktopInput : public DesktopTest {
protected:
    kits::DriveButton* pedal(kits::DriveControl c) {
        for (kits::DriveButton* d : engine().findObjectsOfType<kits::DriveButton>())
            if (d->control == c && d->isActiveAndEnabled()) return d;
        return nullptr;
    }
    kits::CarController* car() {
        for (kits::CarController* c : engine().findObjectsOfType<kits::CarController>())
            if (c->isActiveAndEnabled() && !c->aiControlled) return c;
        return nullptr;
    }
    // The look rig's horizontal angle, by name (the game's type is not linked here by header).
    float lookAngle() {
        engine::Value v = field("RotationController.rotationX");
        const float* f = std::get_if<float>(&v);
        return f ? *f : -999.0f;
    }
    // A virtual game controller, its triggers at rest and its plugging-in seen; null where SDL
    // offers none (the test skips then).
    SDL_Joystick* attachPad() {
        std::string error;
        EXPECT_TRUE(engine::SdlSystem::acquire(SDL_INIT_GAMECONTROLLER, error)) << error;
        padIndex_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
        pad_ = padIndex_ >= 0 && SDL_IsGameController(padIndex_) ? SDL_JoystickOpen(padIndex_) : nullptr;
        if (!pad_) {
            if (padIndex_ >= 0) SDL_JoystickDetachVirtual(padIndex_);
            engine::SdlSystem::release(SDL_INIT_GAMECONTROLLER);
            return nullptr;
        }
        // A virtual stick's axes span the full range; a trigger at rest is the lowest value.
        SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
        SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
        frames(3);  // the controller-added event
        return pad_;
    }
    void detachPad() {
        SDL_JoystickClose(pad_);
        SDL_JoystickDetachVirtual(padIndex_);
        engine::SdlSystem::release(SDL_INIT_GAMECONTROLLER);
        pad_ = nullptr;
    }
    SDL_Joystick* pad_ = nullptr;
    int padIndex_ = -1;

    // The left button goes down at `from` and the mouse moves to `to` in even steps, a frame each;
    // the button stays down.
    void dragMouse(engine::Vec2 from, engine::Vec2 to, int steps) {
        mouseDown(windowPoint(from));
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            pushMouse(SDL_MOUSEMOTION, windowPoint(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps))));
            frames(1);
        }
    }
    // Pixels of the focus ring's colour in the band round a canvas rect.
    int ringPixels(engine::Rect r) {
        const engine::Color ring{1.0f, 0.85f, 0.2f, 1};
        Pixels p = pixels();
        return countNear(p, toPixels({r.x - 30, r.y - 30, r.width + 60, r.height + 60}), ring, 16) -
               countNear(p, toPixels(r), ring, 16);
    }
    engine::Component* focused() { return app_->input().pointerState().focused.get(); }
    void startLevel() {
        prefs().setInt("Level", 2);
        prefs().setInt("CarMode", 1);
        loadScene("InGame");
        seconds(1.5);
    }
};

TEST_F(DesktopInput, ClickOnAButtonRunsItsOperation) {
    ZV_OPEN_OR_SKIP();
    loadScene("Menu");
    seconds(1.2);
    engine::Button* play = buttonFor("OnPlayAtMenu");
    ASSERT_NE(play, nullptr);
    ASSERT_EQ(text("Menu.currentPage"), "Menu");
    click(windowPoint(rectOf(play).center()));
    seconds(1.2);
    EXPECT_EQ(text("Menu.currentPage"), "LevelSelection");
}

TEST_F(DesktopInput, HeldGasPedalDrivesTheCar) {
    ZV_OPEN_OR_SKIP();
    startLevel();
    kits::DriveButton* gas = pedal(kits::DriveControl::Gas);
    kits::CarController* c = car();
    ASSERT_NE(gas, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_LT(std::fabs(c->speed), 2.0f);
    mouseDown(windowPoint(rectOf(gas).center()));
    seconds(3);
    EXPECT_TRUE(gas->pressing);
    EXPECT_GT(gas->input, 0.99f);
    EXPECT_GT(c->speed, 15.0f) << "three seconds of gas";
    mouseUp(windowPoint(rectOf(gas).center()));
    frames(2);
    EXPECT_FALSE(gas->pressing);
    seconds(0.5);
    EXPECT_LT(gas->input, 0.01f);
}

TEST_F(DesktopInput, ArrowKeysAndWasdDriveTooAndShortTapsAreSeen) {
    ZV_OPEN_OR_SKIP();
    startLevel();
    kits::CarController* c = car();
    ASSERT_NE(c, nullptr);
    key(SDL_SCANCODE_W, true);
    seconds(2);
    EXPECT_GT(c->speed, 8.0f) << "W is the up arrow: gas";
    EXPECT_TRUE(engine::Input::getKey("up"));
    EXPECT_FALSE(engine::Input::getKey("w"));
    key(SDL_SCANCODE_UP, true);
    key(SDL_SCANCODE_W, false);
    frames(2);
    EXPECT_TRUE(engine::Input::getKey("up")) << "still held by the arrow key";
    key(SDL_SCANCODE_UP, false);
    frames(2);
    EXPECT_FALSE(engine::Input::getKey("up"));
}

TEST_F(DesktopInput, BackKeyOpensTheExitDialogAndYesQuitsCleanly) {
    ZV_OPEN_OR_SKIP();
    loadScene("Menu");
    seconds(1.5);
    key(SDL_SCANCODE_ESCAPE, true);
    frames(1);
    key(SDL_SCANCODE_ESCAPE, false);
    seconds(0.5);
    engine::Button* yes = buttonFor("OnQuit");
    ASSERT_NE(yes, nullptr) << "the exit dialog is up";
    EXPECT_FALSE(engine::Application::quitRequested());
    prefs().setInt("DesktopProbe", 7);
    mouseDown(windowPoint(rectOf(yes).center()));
    frames(2);
    mouseUp(windowPoint(rectOf(yes).center()));
    EXPECT_FALSE(app_->frame(1.0 / 60)) << "the frame loop ends";
    EXPECT_TRUE(engine::Application::quitRequested());
    // A clean quit keeps what was stored.
    app_.reset();
    engine::Prefs again;
    ASSERT_TRUE(again.open(dataDir_.path()));
    EXPECT_EQ(again.getInt("DesktopProbe", 0), 7);
}

TEST_F(DesktopInput, TiltSchemeTurnsArrowsIntoTilt) {
    ZV_OPEN_OR_SKIP();
    startLevel();
    kits::VehicleSettings* s = kits::VehicleSettings::get();
    ASSERT_NE(s, nullptr);
    s->useAccelerometerForSteering = true;
    s->useSteeringWheelForSteering = false;
    EXPECT_FLOAT_EQ(engine::Input::acceleration().x, 0);
    key(SDL_SCANCODE_RIGHT, true);
    seconds(0.6);
    EXPECT_GT(engine::Input::acceleration().x, 0.3f);
    key(SDL_SCANCODE_RIGHT, false);
    seconds(0.6);
    EXPECT_NEAR(engine::Input::acceleration().x, 0, 1e-4);
    s->useAccelerometerForSteering = false;
}

TEST_F(DesktopInput, GameControllerTriggerIsTheGas) {
    ZV_OPEN_OR_SKIP();
    startLevel();
    SDL_Joystick* joy = attachPad();
    if (!joy) GTEST_SKIP() << "SDL offers no virtual game controller here";
    EXPECT_FALSE(kits::ScreenControls::isHeld(kits::DriveControl::Gas));
    kits::CarController* c = car();
    ASSERT_NE(c, nullptr);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    seconds(2);
    EXPECT_TRUE(kits::ScreenControls::isHeld(kits::DriveControl::Gas));
    EXPECT_GT(c->speed, 8.0f);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
    frames(3);
    EXPECT_FALSE(kits::ScreenControls::isHeld(kits::DriveControl::Gas));
    detachPad();
}

TEST_F(DesktopInput, MouseDragOnTheFreeScreenTurnsTheViewAndOneOnAPedalDoesNot) {
    ZV_OPEN_OR_SKIP();
    startLevel();
    ASSERT_FLOAT_EQ(lookAngle(), 0);
    kits::CarCamera* cam = nullptr;
    for (kits::CarCamera* c : engine().findObjectsOfType<kits::CarCamera>()) cam = c;
    ASSERT_NE(cam, nullptr);
    const engine::Vec3 before = cam->transform().position();
    // A drag on the pedal is the pedal's.
    kits::DriveButton* gas = pedal(kits::DriveControl::Gas);
    ASSERT_NE(gas, nullptr);
    engine::Vec2 at = rectOf(gas).center();
    dragMouse(at, at + engine::Vec2{-200, 0}, 20);
    mouseUp(windowPoint(at + engine::Vec2{-200, 0}));
    seconds(0.5);
    EXPECT_FLOAT_EQ(lookAngle(), 0) << "a drag from the pedal turns nothing";
    // The free middle of the screen: the view turns round the car.
    at = {960, 760};
    dragMouse(at, at + engine::Vec2{240, 0}, 30);
    seconds(0.5);
    mouseUp(windowPoint(at + engine::Vec2{240, 0}));
    seconds(1.5);
    EXPECT_GT(lookAngle(), 20) << "dragged right";
    EXPECT_GT((cam->transform().position() - before).length(), 2.0f) << "the camera swung round";
}

TEST_F(DesktopInput, RightStickTurnsTheView) {
    ZV_OPEN_OR_SKIP();
    startLevel();
    SDL_Joystick* joy = attachPad();
    if (!joy) GTEST_SKIP() << "SDL offers no virtual game controller here";
    EXPECT_FLOAT_EQ(lookAngle(), 0);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_RIGHTX, SDL_JOYSTICK_AXIS_MIN);  // all the way left
    seconds(1);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_RIGHTX, 0);
    seconds(1.5);
    EXPECT_LT(lookAngle(), -30) << "a second of the stick held left";
    const float held = lookAngle();
    seconds(1);
    EXPECT_FLOAT_EQ(lookAngle(), held) << "the stick let go: the view stays";
    detachPad();
}

TEST_F(DesktopInput, DpadSteersWithTheArrowKeysRampInPlayAndMovesTheFocusInTheMenus) {
    ZV_OPEN_OR_SKIP();
    startLevel();
    SDL_Joystick* joy = attachPad();
    if (!joy) GTEST_SKIP() << "SDL offers no virtual game controller here";
    kits::DriveButton* left = pedal(kits::DriveControl::Left);
    ASSERT_NE(left, nullptr);
    // The arrow is on screen and nothing covers it: the keys drive here.
    engine::Component* top = engine::UiHit::topTargetAt(engine(), rectOf(left).center());
    ASSERT_TRUE(top && (top->gameObject() == left->gameObject() || top->gameObject()->parent() == left->gameObject()))
        << (top ? top->gameObject()->path() : "nothing") << " is on top of the left arrow";
    // The left arrow's input frame by frame from the frame the press is first seen, 0.4 s of it.
    auto ramp = [&](const std::function<void(bool)>& press) {
        std::vector<float> in;
        press(true);
        for (int i = 0; i < 10 && !left->pressing; ++i) frames(1);
        EXPECT_TRUE(left->pressing);
        for (int i = 0; i < 24; ++i) {
            in.push_back(left->input);
            frames(1);
        }
        press(false);
        seconds(0.5);
        EXPECT_FALSE(left->pressing);
        EXPECT_LT(left->input, 0.01f);
        return in;
    };
    const std::vector<float> byKey = ramp([&](bool down) { key(SDL_SCANCODE_LEFT, down); });
    const std::vector<float> byPad =
        ramp([&](bool down) { SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_DPAD_LEFT, down ? 1 : 0); });
    ASSERT_EQ(byPad.size(), 24u);
    EXPECT_NEAR(byPad[8], 0.5f, 0.03f) << "half-way 0.15 s in";
    EXPECT_LT(byPad[15], 0.95f) << "not full before 0.3 s";
    EXPECT_GT(byPad[17], 0.99f) << "full after 0.3 s";
    for (std::size_t i = 0; i < byPad.size(); ++i) EXPECT_NEAR(byPad[i], byKey[i], 1e-5f) << "frame " << i;
    EXPECT_EQ(focused(), nullptr) << "in play the d-pad drives; the focus ring stays away";
    // The left shoulder steps through the buttons there, as Tab does.
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
    frames(2);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0);
    frames(2);
    EXPECT_NE(focused(), nullptr) << "the left shoulder focused a button in play";

    // On a menu page the d-pad moves the focus ring and holds no arrow.
    loadScene("Menu");
    seconds(1.5);
    ASSERT_EQ(focused(), nullptr);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    frames(2);
    EXPECT_FALSE(engine::Input::getKey("down"));
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0);
    frames(2);
    EXPECT_NE(focused(), nullptr) << "the d-pad focused a button";
    detachPad();
}

TEST_F(DesktopInput, DraggingScrollsTheLevelsWithoutPressingOneAndTheWheelScrollsToo) {
    ZV_OPEN_OR_SKIP();
    loadScene("Menu");
    seconds(1.2);
    click(windowPoint(rectOf(buttonFor("OnPlayAtMenu")).center()));
    seconds(1.5);
    ASSERT_EQ(text("Menu.currentPage"), "LevelSelection");
    engine::Button* level1 = buttonFor("OnLevelClick", "1");
    ASSERT_NE(level1, nullptr);
    engine::ScrollRect* scroll = level1->gameObject()->getComponentInParent<engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    engine::RectTransform* content = scroll->content.get();
    ASSERT_NE(content, nullptr);
    float x0 = content->worldRectOnCanvas().x;
    engine::Vec2 from = rectOf(level1).center();
    dragMouse(from, from + engine::Vec2{-400, 0}, 10);
    mouseUp(windowPoint(from + engine::Vec2{-400, 0}));
    frames(2);
    EXPECT_NEAR(content->worldRectOnCanvas().x, x0 - 400, 45) << "the content followed the drag";
    seconds(1);
    EXPECT_EQ(text("Menu.currentPage"), "LevelSelection") << "a drag is not a click on the level";
    float x1 = content->worldRectOnCanvas().x;
    // The drag ended off the window; the wheel turns over the row.
    pushMouse(SDL_MOUSEMOTION, windowPoint(rectOf(scroll).center()));
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.windowID = app_->window().id();
    w.wheel.y = -2;
    SDL_PushEvent(&w);
    frames(2);
    EXPECT_LT(content->worldRectOnCanvas().x, x1 - 100) << "the wheel scrolls the row onwards";
}

TEST_F(DesktopInput, SliderFollowsThePointer) {
    ZV_OPEN_OR_SKIP();
    loadScene("Menu");
    seconds(1.2);
    click(windowPoint(rectOf(buttonFor("OnSettingOpen")).center()));
    seconds(1.2);
    engine::Slider* slider = nullptr;
    for (engine::Slider* s : engine().findObjectsOfType<engine::Slider>())
        if (s->isInteractable()) slider = s;
    ASSERT_NE(slider, nullptr);
    engine::Rect r = rectOf(slider);
    mouseDown(windowPoint({r.x + r.width * 0.25f, r.center().y}));
    frames(2);
    EXPECT_NEAR(slider->normalizedValue(), 0.25f, 0.03f);
    pushMouse(SDL_MOUSEMOTION, windowPoint({r.x + r.width * 0.75f, r.center().y}));
    frames(2);
    mouseUp(windowPoint({r.x + r.width * 0.75f, r.center().y}));
    frames(2);
    EXPECT_NEAR(slider->normalizedValue(), 0.75f, 0.03f);
}

TEST_F(DesktopInput, KeysWorkTheMenusThroughTheFocusRing) {
    ZV_OPEN_OR_SKIP();
    loadScene("Menu");
    seconds(1.5);
    engine::Button* play = buttonFor("OnPlayAtMenu");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(ringPixels(rectOf(play)), 0);
    // Tab steps through the buttons to PLAY, and the ring is drawn round it.
    int tabs = 0;
    while (focused() != play && tabs < 30) {
        tap(SDL_SCANCODE_TAB);
        ++tabs;
    }
    ASSERT_EQ(focused(), play) << "Tab reaches PLAY";
    EXPECT_GT(ringPixels(rectOf(play)), 400) << "the ring shows round PLAY";
    tap(SDL_SCANCODE_TAB);
    EXPECT_NE(focused(), play);
    tap(SDL_SCANCODE_TAB, KMOD_LSHIFT);
    EXPECT_EQ(focused(), play) << "Shift+Tab steps back";
    tap(SDL_SCANCODE_RETURN);
    seconds(1.5);
    ASSERT_EQ(text("Menu.currentPage"), "LevelSelection") << "Enter pressed PLAY";

    // On the level list the first arrow focuses the top-left button (BACK), the next one goes down
    // to the first card, and Space opens it.
    tap(SDL_SCANCODE_RIGHT);
    auto* focus = dynamic_cast<engine::Button*>(focused());
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->runsOperation("HandleBackEvent")) << focus->gameObject()->path();
    tap(SDL_SCANCODE_DOWN);
    focus = dynamic_cast<engine::Button*>(focused());
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->runsOperation("OnLevelClick", "1")) << focus->gameObject()->path();
    tap(SDL_SCANCODE_SPACE);
    seconds(1.5);
    EXPECT_EQ(text("Menu.currentPage"), "PlayerSelection");

    // Escape stays the back key: the exit dialog comes up, and the ring stays on its buttons.
    tap(SDL_SCANCODE_ESCAPE);
    seconds(0.5);
    engine::Button* no = buttonFor("HideExitPage");
    ASSERT_NE(no, nullptr) << "the exit dialog is up";
    for (int i = 0; i < 6 && focused() != no; ++i) {
        tap(SDL_SCANCODE_TAB);
        auto* b = dynamic_cast<engine::Button*>(focused());
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->runsOperation("OnQuit") || b == no) << "only the dialog's buttons: " << b->gameObject()->path();
    }
    ASSERT_EQ(focused(), no);
    tap(SDL_SCANCODE_RETURN);
    seconds(0.5);
    EXPECT_EQ(buttonFor("HideExitPage"), nullptr) << "NO closed the dialog";
    EXPECT_FALSE(engine::Application::quitRequested());
    // A click of the mouse hides the ring.
    tap(SDL_SCANCODE_DOWN);
    ASSERT_NE(focused(), nullptr);
    click({5, 5});
    EXPECT_EQ(focused(), nullptr);
}

TEST_F(DesktopInput, InPlayTheArrowsAndSpaceDriveAndNumberKeysShiftTheGears) {
    ZV_OPEN_OR_SKIP();
    prefs().setInt("Level", 1);  // a parking level: its lever starts in park
    prefs().setInt("CarMode", 1);
    loadScene("InGame");
    seconds(1.5);
    ASSERT_EQ(text("GearManager.currentPoint"), "P");
    tap(SDL_SCANCODE_D);
    seconds(0.5);
    EXPECT_EQ(text("GearManager.currentPoint"), "P") << "D steers; it is not the drive key";
    tap(SDL_SCANCODE_3);
    seconds(0.5);
    EXPECT_EQ(text("GearManager.currentPoint"), "D");
    tap(SDL_SCANCODE_R);
    seconds(0.5);
    EXPECT_EQ(text("GearManager.currentPoint"), "R");
    tap(SDL_SCANCODE_1);
    seconds(1);
    EXPECT_EQ(text("GearManager.currentPoint"), "P");
    // Space is the handbrake here, even with a button focused.
    tap(SDL_SCANCODE_TAB);
    ASSERT_NE(focused(), nullptr);
    key(SDL_SCANCODE_SPACE, true);
    frames(3);
    kits::DriveButton* hb = pedal(kits::DriveControl::Handbrake);
    ASSERT_NE(hb, nullptr);
    EXPECT_TRUE(hb->pressing);
    key(SDL_SCANCODE_SPACE, false);
    frames(3);
    EXPECT_FALSE(hb->pressing);
    EXPECT_EQ(text("GearManager.currentPoint"), "P");
}

}  // namespace
}  // namespace zvtest
