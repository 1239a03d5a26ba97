// The vehicle package's on-screen controls and the kit-wide control state.
//   DriveButton    a pedal or button (gas, brake, left, right, handbrake, boost): while pressed its
//                  input rises towards 1 (sensitivity per second), released it falls back to 0
//                  (gravity per second); `pressing` is the pressed flag. Pressed by a touch inside
//                  its UI rect, by its keyboard key, by a script writing `pressing`, or held by the
//                  scenario runner (`hold gas 1`). `onPress` / `onRelease` run when the pressed flag
//                  goes up / down (a held button that is hidden counts as released), so a scene can
//                  hang sounds and the like on a pedal.
//   SteeringWheel  an on-screen wheel turned by dragging round its centre; input -1 (left) .. 1
//                  (right); springs back to the middle when let go.
//   ScreenControls what the controls of one kind report together (the strongest button of that
//                  kind, or what a script holds), for the packages' own input readers.
//   DriveInputFeeder feeds every controllable car from the controls (the package's own mobile
//                  input; a game with its own feeder leaves it out of its scenes).
// Depends on engine/core, engine/input, engine/ui (rects, for touches; actions), engine/time.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/selectable.h"

namespace kits {

enum class DriveControl { None, Gas, Brake, Left, Right, Handbrake, Boost };
const char* driveControlName(DriveControl c);
bool driveControlFromName(const std::string& name, DriveControl& out);

class DriveButton : public engine::Behaviour {
public:
    DriveControl control = DriveControl::None;
    float input = 0;       // 0 .. 1
    bool pressing = false;  // the pressed flag
    float sensitivity = 5;  // rise per second while pressed
    float gravity = 5;      // fall per second once released
    std::string key;        // keyboard key that presses it too; empty: the control's usual key
    std::vector<engine::ClickAction> onPress;    // run when the pressed flag goes up
    std::vector<engine::ClickAction> onRelease;  // run when it goes down, or the held button is hidden

    void OnPress();
    void OnRelease();
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void runActions(const std::vector<engine::ClickAction>& actions);

    bool pointerHeld_ = false;
    bool lastPressing_ = false;  // the flag as of the last update: what onPress/onRelease announced
    int finger_ = -1;
};

class SteeringWheel : public engine::Behaviour {
public:
    float input = 0;                    // -1 .. 1
    bool pressed = false;               // being dragged
    float maximumSteeringAngle = 270;   // wheel degrees for full lock
    float releaseSpeed = 540;           // degrees per second back to the middle
    float wheelAngle = 0;               // degrees, clockwise positive
    engine::Vec2 center{0, 0};          // canvas point; its UI rect's centre when it has one
    float radius = 160;                 // grab radius in canvas units

    // Pointer handling in canvas coordinates (touches and the mouse call these).
    bool beginDrag(engine::Vec2 point);
    void drag(engine::Vec2 point);
    void endDrag();
    engine::Vec2 wheelCenter() const;

    void OnDisable() override;
    void Update() override;

private:
    float lastPointerAngle_ = 0;
    int finger_ = -2;  // -1: the mouse
};

class ScreenControls {
public:
    // The strongest input of the enabled buttons of that kind, or the held value when held.
    static float value(DriveControl c);
    static bool pressed(DriveControl c);
    // Sum of the active steering wheels' inputs.
    static float steeringWheel();
    // The scenario runner's hold: every button of that kind reads as pressed at `value`.
    static void hold(DriveControl c, float value);
    static void release(DriveControl c);
    static bool isHeld(DriveControl c);
    static float heldValue(DriveControl c);
    static void reset();

    static void add(DriveButton* b);
    static void remove(DriveButton* b);
};

class DriveInputFeeder : public engine::Behaviour {
public:
    void Update() override;
};

}  // namespace kits
