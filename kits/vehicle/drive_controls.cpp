// On-screen driving controls: buttons with rising inputs, the steering wheel, the kit-wide control
// state (and the scenario runner's holds), and the package's own input feeder.
// Depends on engine/core, engine/input, engine/ui (rects, actions), engine/time, car_controller.h,
// vehicle_settings.h.
#include "kits/vehicle/drive_controls.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"
#include "kits/vehicle/car_controller.h"
#include "kits/vehicle/vehicle_settings.h"

namespace kits {

using engine::Vec2;

namespace {

// Turns touches, keys, the mouse and scripted holds into the inputs that CarController reads. Each
// enabled DriveButton registers with ScreenControls and ramps its own input, while a SteeringWheel
// turns a drag into an angle and is found by searching the engine. ScreenControls merges the
// buttons of a control, with a hold taking precedence, and DriveInputFeeder writes the results to
// the cars under player control. The button list and the holds sit in one static state, which
// lasts until reset().
constexpr int ControlCount = 7;

struct ControlState {
    std::vector<engine::Ref<DriveButton>> buttons;
    // Indexed by the control's enum value. -1 means not held, because 0 is a valid held value.
    float held[ControlCount];
    ControlState() { std::fill(std::begin(held), std::end(held), -1.0f); }
};

ControlState& state() {
    static ControlState s;
    return s;
}

int indexOf(DriveControl c) { return static_cast<int>(c); }

// Used only when a button names no key of its own.
const char* defaultKey(DriveControl c) {
    switch (c) {
        case DriveControl::Gas: return "up";
        case DriveControl::Brake: return "down";
        case DriveControl::Left: return "left";
        case DriveControl::Right: return "right";
        case DriveControl::Handbrake: return "space";
        case DriveControl::Boost: return "shift";
        default: return "";
    }
}

// The canvas rect of a UI object, false when it has none.
bool canvasRectOf(const engine::GameObject* g, engine::Rect& r) {
    if (!g) return false;
    auto* rt = g->getComponent<engine::RectTransform>();
    if (!rt) return false;
    r = rt->worldRectOnCanvas();
    return true;
}

float angleOf(Vec2 v) { return std::atan2(v.y, v.x) * 180.0f / engine::Pi; }

}  // namespace

const char* driveControlName(DriveControl c) {
    switch (c) {
        case DriveControl::Gas: return "gas";
        case DriveControl::Brake: return "brake";
        case DriveControl::Left: return "left";
        case DriveControl::Right: return "right";
        case DriveControl::Handbrake: return "handbrake";
        case DriveControl::Boost: return "boost";
        default: return "none";
    }
}

// Starts at 1, so "none" is not accepted as a name. On failure the output is left untouched.
bool driveControlFromName(const std::string& n, DriveControl& out) {
    for (int i = 1; i < ControlCount; ++i)
        if (n == driveControlName(static_cast<DriveControl>(i))) {
            out = static_cast<DriveControl>(i);
            return true;
        }
    return false;
}

// ---- DriveButton ---------------------------------------------------------------------------------

void DriveButton::OnPress() { pointerHeld_ = true; }
void DriveButton::OnRelease() { pointerHeld_ = false; }

void DriveButton::OnEnable() { ScreenControls::add(this); }

void DriveButton::OnDisable() {
    ScreenControls::remove(this);
    // Read before the flags are cleared, and the actions run after, so they already see a released
    // button.
    const bool wasPressed = lastPressing_;
    pointerHeld_ = false;
    finger_ = -1;
    pressing = lastPressing_ = false;
    input = 0;
    // Hidden while held (a pause, the finish): the press ends here, or a pedal sound would be
    // left running. Not while the object goes away with its scene: the targets go with it.
    if (wasPressed && gameObject() && !gameObject()->isDestroying()) runActions(onRelease);
}

void DriveButton::runActions(const std::vector<engine::ClickAction>& actions) {
    // A copy: an action may change this button's lists.
    const std::vector<engine::ClickAction> list = actions;
    for (const engine::ClickAction& a : list) a.run();
}

void DriveButton::Update() {
    const bool wasPressed = lastPressing_;
    // A script that wrote the pressed flag since the last frame is a press or a release.
    if (pressing != lastPressing_) pointerHeld_ = pressing;
    // Touches: a finger that comes down inside the rect holds the button until it lifts.
    engine::Rect r;
    if (engine::Input::touchCount() > 0 && canvasRectOf(gameObject(), r)) {
        bool fingerStill = false;
        for (int i = 0; i < engine::Input::touchCount(); ++i) {
            engine::Touch t = engine::Input::getTouch(i);
            bool ends = t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
            // Only a touch that begins inside the rect takes the button; a finger sliding in from
            // outside does not, and a second finger is ignored while one holds it.
            if (finger_ < 0 && t.phase == engine::TouchPhase::Began && r.contains(t.position)) {
                finger_ = t.fingerId;
                pointerHeld_ = true;
            }
            // A finger missing from the list also leaves the flag false, so a touch lost without
            // an end phase still releases the button.
            if (t.fingerId == finger_) fingerStill = !ends;
        }
        if (finger_ >= 0 && !fingerStill) {
            finger_ = -1;
            pointerHeld_ = false;
        }
    } else if (finger_ >= 0) {
        // No touches are reported any more, so the finger that held the button is gone.
        finger_ = -1;
        pointerHeld_ = false;
    }
    std::string k = key.empty() ? defaultKey(control) : key;
    bool keyHeld = !k.empty() && engine::Input::getKey(k);
    float dt = engine::Time::deltaTime();
    // A hold sets the input at once, without the ramp, and counts as pressed even at value 0.
    if (ScreenControls::isHeld(control)) {
        pressing = true;
        input = ScreenControls::heldValue(control);
    } else {
        pressing = pointerHeld_ || keyHeld;
        // Rises at sensitivity and falls at gravity, both per second: a sensitivity of 4 takes a
        // quarter of a second to full.
        input = engine::moveTowards(input, pressing ? 1.0f : 0.0f, dt * (pressing ? sensitivity : gravity));
    }
    // Stored before the actions run, so an action that writes the pressed flag is noticed next
    // frame, and one that disables the button still gets its release from OnDisable.
    lastPressing_ = pressing;
    if (pressing != wasPressed) runActions(pressing ? onPress : onRelease);
}

// ---- SteeringWheel -------------------------------------------------------------------------------

Vec2 SteeringWheel::wheelCenter() const {
    engine::Rect r;
    // The rect is read anew on each call, so the centre follows a moving layout; the center field
    // serves objects without a rect.
    if (canvasRectOf(gameObject(), r)) return r.center();
    return center;
}

bool SteeringWheel::beginDrag(Vec2 p) {
    Vec2 c = wheelCenter();
    Vec2 d = p - c;
    if (d.length() > radius) return false;
    pressed = true;
    // Only changes from this angle turn the wheel, so it does not jump to the finger when grabbed.
    lastPointerAngle_ = angleOf(d);
    return true;
}

void SteeringWheel::drag(Vec2 p) {
    if (!pressed) return;
    Vec2 d = p - wheelCenter();
    // So close to the centre the angle means nothing, so the last good one is kept.
    if (d.length() < 1e-3f) return;
    float a = angleOf(d);
    // The pointer angle jumps at 180 degrees. Going from 170 to -170 gives -340, which the loops
    // below turn into the real step of 20.
    float delta = a - lastPointerAngle_;
    while (delta > 180) delta -= 360;
    while (delta < -180) delta += 360;
    lastPointerAngle_ = a;
    // Screen angles grow anticlockwise; turning the wheel clockwise steers right.
    wheelAngle = std::clamp(wheelAngle - delta, -maximumSteeringAngle, maximumSteeringAngle);
}

void SteeringWheel::endDrag() {
    pressed = false;
    // -2 means nobody holds the wheel, -1 the mouse, and 0 or more is a touch's finger id.
    finger_ = -2;
}

void SteeringWheel::OnDisable() {
    endDrag();
    wheelAngle = 0;
    input = 0;
}

void SteeringWheel::Update() {
    using engine::Input;
    bool seen = false;
    for (int i = 0; i < Input::touchCount(); ++i) {
        engine::Touch t = Input::getTouch(i);
        bool ends = t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
        // Only a free wheel can be taken, so the first finger keeps it. The check below then runs
        // for the same touch, so one that begins and ends at once is handled properly.
        if (finger_ == -2 && t.phase == engine::TouchPhase::Began && beginDrag(t.position)) finger_ = t.fingerId;
        if (t.fingerId == finger_) {
            seen = true;
            if (ends) endDrag();
            else drag(t.position);
        }
    }
    // The finger vanished without an end phase.
    if (finger_ >= 0 && !seen) endDrag();
    // The mouse is read only without touches, so a finger that is also reported as a mouse cannot
    // grab the wheel twice.
    if (Input::touchCount() == 0) {
        if (finger_ == -2 && Input::getMouseButtonDown(0) && beginDrag(Input::mousePosition())) finger_ = -1;
        if (finger_ == -1) {
            if (Input::getMouseButton(0)) drag(Input::mousePosition());
            else endDrag();
        }
    }
    if (!pressed) wheelAngle = engine::moveTowards(wheelAngle, 0, releaseSpeed * engine::Time::deltaTime());
    // Avoids dividing by zero when the maximum angle is 0.
    float lock = maximumSteeringAngle > 1e-3f ? maximumSteeringAngle : 1;
    input = std::clamp(wheelAngle / lock, -1.0f, 1.0f);
    // The wheel angle is positive clockwise, while a rotation about z grows anticlockwise, hence
    // the sign.
    transform().localRotation = engine::Quat::euler(0, 0, -wheelAngle);
}

// ---- ScreenControls ------------------------------------------------------------------------------

void ScreenControls::add(DriveButton* b) {
    auto& v = state().buttons;
    // Dead references are dropped first; the loop below then keeps a button from being listed
    // twice.
    std::erase_if(v, [](auto& r) { return !r; });
    for (auto& r : v)
        if (r.get() == b) return;
    v.emplace_back(b);
}

void ScreenControls::remove(DriveButton* b) {
    std::erase_if(state().buttons, [b](auto& r) { return !r || r.get() == b; });
}

// The strongest button wins and values are not added up: 0.4 and 1 give 1. A hold overrides them
// all, even a hold at 0.
float ScreenControls::value(DriveControl c) {
    if (isHeld(c)) return heldValue(c);
    float v = 0;
    for (auto& r : state().buttons)
        if (DriveButton* b = r.get(); b && b->control == c && b->isActiveAndEnabled()) v = std::max(v, b->input);
    return v;
}

bool ScreenControls::pressed(DriveControl c) {
    if (isHeld(c)) return true;
    for (auto& r : state().buttons)
        if (DriveButton* b = r.get(); b && b->control == c && b->isActiveAndEnabled() && b->pressing) return true;
    return false;
}

// Several wheels add up, so the sum can pass 1; CarController clamps the steering it receives.
float ScreenControls::steeringWheel() {
    float v = 0;
    if (engine::Engine* e = engine::Engine::current())
        for (SteeringWheel* w : e->findObjectsOfType<SteeringWheel>())
            if (w->isActiveAndEnabled()) v += w->input;
    return v;
}

// A value that is not a number is held as 0, which still blocks the buttons until release().
void ScreenControls::hold(DriveControl c, float v) {
    if (c == DriveControl::None) return;
    state().held[indexOf(c)] = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

void ScreenControls::release(DriveControl c) { state().held[indexOf(c)] = -1; }
bool ScreenControls::isHeld(DriveControl c) { return c != DriveControl::None && state().held[indexOf(c)] >= 0; }
float ScreenControls::heldValue(DriveControl c) { return isHeld(c) ? state().held[indexOf(c)] : 0.0f; }

// Buttons that are enabled at this point are forgotten too, and are listed again only at their
// next OnEnable.
void ScreenControls::reset() {
    state().buttons.clear();
    std::fill(std::begin(state().held), std::end(state().held), -1.0f);
}

// ---- DriveInputFeeder ----------------------------------------------------------------------------

void DriveInputFeeder::Update() {
    engine::Engine* e = engine::Engine::current();
    if (!e) return;
    VehicleSettings* s = VehicleSettings::get();
    float tilt = 0;
    if (s && s->useAccelerometerForSteering) tilt = engine::Input::acceleration().x * s->accelerometerSensitivity;
    float wheel = s && s->useSteeringWheelForSteering ? ScreenControls::steeringWheel() : 0.0f;
    // Left and right together cancel out. The sum is not clamped here; the car limits it to -1 ..
    // 1.
    float steer = ScreenControls::value(DriveControl::Right) - ScreenControls::value(DriveControl::Left) + wheel + tilt;
    // Below 0.4 the button adds nothing: 0.4 gives 1, 0.8 gives 2 and a full press gives 2.5.
    float boost = std::clamp(ScreenControls::value(DriveControl::Boost) * 2.5f, 1.0f, 2.5f);
    for (CarController* c : e->findObjectsOfType<CarController>()) {
        // Skipped cars keep whatever inputs they last had. All others get the same values, so two
        // controllable cars drive alike.
        if (!c->canControl || c->aiControlled) continue;
        c->throttleInput = ScreenControls::value(DriveControl::Gas);
        c->brakeInput = ScreenControls::value(DriveControl::Brake);
        c->steerInput = steer;
        c->handbrakeInput = ScreenControls::value(DriveControl::Handbrake);
        c->boostInput = boost;
    }
}

ZV_ENUM(DriveControl, {{"None", DriveControl::None},
                       {"Gas", DriveControl::Gas},
                       {"Brake", DriveControl::Brake},
                       {"Left", DriveControl::Left},
                       {"Right", DriveControl::Right},
                       {"Handbrake", DriveControl::Handbrake},
                       {"Boost", DriveControl::Boost}});

ZV_TYPE(DriveButton, engine::Behaviour) {
    t.field("control", &DriveButton::control);
    t.field("input", &DriveButton::input);
    t.field("pressing", &DriveButton::pressing);
    t.field("sensitivity", &DriveButton::sensitivity);
    t.field("gravity", &DriveButton::gravity);
    t.field("key", &DriveButton::key);
    t.field("onPress", &DriveButton::onPress);
    t.field("onRelease", &DriveButton::onRelease);
    t.op("OnPress", &DriveButton::OnPress);
    t.op("OnRelease", &DriveButton::OnRelease);
}

ZV_TYPE(SteeringWheel, engine::Behaviour) {
    t.field("input", &SteeringWheel::input);
    t.field("pressed", &SteeringWheel::pressed);
    t.field("maximumSteeringAngle", &SteeringWheel::maximumSteeringAngle);
    t.field("releaseSpeed", &SteeringWheel::releaseSpeed);
    t.field("wheelAngle", &SteeringWheel::wheelAngle);
    t.field("center", &SteeringWheel::center);
    t.field("radius", &SteeringWheel::radius);
}

ZV_TYPE(DriveInputFeeder, engine::Behaviour) {}

// Empties the static state, so earlier holds and button references do not carry over.
ZV_ENGINE_MODULE(kits_controls) { ScreenControls::reset(); }

}  // namespace kits
