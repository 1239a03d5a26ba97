// The input feed and the steering-scheme set-up of the on-screen controls.
#include "game/play/mobile_drive_buttons.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "game/play/level_controller.h"
#include "game/progress/game_data.h"
#include "kits/motorbike/bike_camera.h"
#include "kits/vehicle/car_camera.h"

namespace game {

namespace {

// Gathers button, wheel and tilt input each frame and writes the combined values into the cars of
// a list, which is refilled on enabling and whenever a car not driven by AI spawns. A change of
// steering scheme goes through the shared settings flags: they are set first, then the controls
// are rearranged from them, and the scheme number is passed on to the level controller. Start must
// record the brake button's position before the first rearrangement, which may write it back. With
// settings for another controller type, the controls are hidden and the component switches itself
// off.
float inputOf(const engine::Ref<kits::DriveButton>& b) {
    kits::DriveButton* p = b.get();
    return p ? p->input : 0.0f;
}

engine::GameObject* objectOf(const engine::Component* c) { return c ? c->gameObject() : nullptr; }

// Does nothing for a null object or one already in the wanted state, so callers need no checks of
// their own.
void setActive(engine::GameObject* g, bool on) {
    if (g && g->activeSelf() != on) g->SetActive(on);
}

// Looks at the object's own flag, not its parents': a control under a hidden parent can still
// count as active.
bool isActive(const engine::Component* c) { return c && c->gameObject() && c->gameObject()->activeSelf(); }

}  // namespace

float MobileDriveButtons::brakeFeed(const kits::DriveButton* brake) {
    if (!brake) return 0;
    // Hidden pedals read 0, except that the level controller may hold the brake pressed by script
    // at the finish, after it has hidden the controls: that must still stop the car.
    if (!brake->isActiveAndEnabled() && brake->pressing) return 1;
    return brake->input;
}

// Input up to 0.4 still gives 1, the value without boost; 0.6 gives 1.5 and a full press of 1
// gives 2.5.
float MobileDriveButtons::boostFeed(float nos) { return std::clamp(nos * 2.5f, 1.0f, 2.5f); }

// The instance that wakes last becomes the shared one, replacing any earlier one.
void MobileDriveButtons::Awake() { agent = this; }

void MobileDriveButtons::OnEnable() {
    // The callback holds a reference instead of a bare this, so a spawn reported after the object
    // is gone finds null and does nothing.
    engine::Ref<MobileDriveButtons> self(this);
    spawnToken_ = kits::CarController::subscribeSpawned([self](kits::CarController& c) {
        if (MobileDriveButtons* m = self.get()) m->OnVehicleSpawned(c);
    });
    // Picks up the cars that already existed before the subscription.
    GetVehicles();
}

void MobileDriveButtons::OnDisable() {
    if (spawnToken_) kits::CarController::unsubscribeSpawned(spawnToken_);
    // 0 means no subscription, so a second disable does not unsubscribe again.
    spawnToken_ = 0;
}

// Fetched on first use and then kept; a reference that is already set is not replaced. The result
// can still be null, so callers check it.
kits::VehicleSettings* MobileDriveButtons::settings() {
    if (!settingsInstance) settingsInstance = kits::VehicleSettings::get();
    return settingsInstance.get();
}

// Missing settings are treated like a controller type other than Mobile.
void MobileDriveButtons::Start() {
    kits::VehicleSettings* s = settings();
    if (!s || s->controllerType != kits::ControllerType::Mobile) {
        for (auto* b : {&gasButton, &brakeButton, &leftButton, &rightButton, &handbrakeButton, &NOSButton})
            setActive(objectOf(b->get()), false);
        setActive(objectOf(steeringWheel.get()), false);
        setActive(objectOf(bikeSteering.get()), false);
        setActive(gearButton.get(), false);
        setEnabled(false);
        return;
    }
    // Taken before CheckControls, which can move the button to this saved position; saved later,
    // the default zero vector would be used.
    if (kits::DriveButton* b = brakeButton.get()) orgBrakeButtonPos = b->transform().position();
    CheckControls();
}

void MobileDriveButtons::GetVehicles() {
    // Rebuilt from scratch, so cars that no longer exist drop out; with no current engine the list
    // stays empty.
    carControllers.clear();
    engine::Engine* e = engine::Engine::current();
    if (!e) return;
    for (kits::CarController* c : e->findObjectsOfType<kits::CarController>()) carControllers.emplace_back(c);
}

void MobileDriveButtons::OnVehicleSpawned(kits::CarController& controller) {
    // Cars driven by AI get no input from here, so their spawning needs no new list.
    if (!controller.aiControlled) GetVehicles();
}

// Without a claimed controller the request is repeated: a delayed call 0.2 seconds later comes
// back here with the same scheme, until a controller has claimed the slot. Each scheme has its own
// method because the delayed call passes no argument.
void MobileDriveButtons::askLayout(int scheme) {
    if (LevelController* gm = LevelController::live()) {
        gm->CheckControl(scheme);
        return;
    }
    switch (scheme) {
        case 0: invoke<&MobileDriveButtons::CheckForControlGameManagerC0>(0.2f); break;
        case 1: invoke<&MobileDriveButtons::CheckForControlGameManagerC1>(0.2f); break;
        default: invoke<&MobileDriveButtons::CheckForControlGameManagerC2>(0.2f); break;
    }
}

void MobileDriveButtons::CheckForControlGameManagerC0() { askLayout(0); }
void MobileDriveButtons::CheckForControlGameManagerC1() { askLayout(1); }
void MobileDriveButtons::CheckForControlGameManagerC2() { askLayout(2); }

// Applies the settings flags to the screen. If both are set the wheel wins, since its branch
// clears the tilt flag before that is tested, so one call asks for exactly one layout. It can be
// called repeatedly: the saved positions do not drift.
void MobileDriveButtons::CheckControls() {
    kits::VehicleSettings* s = settings();
    if (!s) return;
    auto hideArrows = [this] {
        if (isActive(leftButton.get())) setActive(objectOf(leftButton.get()), false);
        if (isActive(rightButton.get())) setActive(objectOf(rightButton.get()), false);
    };
    auto brakeBack = [this] {
        if (kits::DriveButton* b = brakeButton.get()) b->transform().setPosition(orgBrakeButtonPos);
    };
    // Leaving the tilt scheme puts the handbrake back, or it would cover the left arrow.
    auto handbrakeBack = [this] {
        if (kits::DriveButton* hb = handbrakeButton.get(); hb && handbrakeMoved) {
            hb->transform().setPosition(orgHandbrakeButtonPos);
            handbrakeMoved = false;
        }
    };
    if (s->useSteeringWheelForSteering) {
        s->useAccelerometerForSteering = false;
        handbrakeBack();
        // The hidden state of steeringWheel decides whether to show a wheel. In car mode 3
        // bikeSteering is shown in its place and steeringWheel stays hidden, so this block runs
        // again on later calls and sets the same state.
        if (steeringWheel && !isActive(steeringWheel.get())) {
            if (GameData::GetCarMode() == 3) setActive(objectOf(bikeSteering.get()), true);
            else setActive(objectOf(steeringWheel.get()), true);
            brakeBack();
        }
        hideArrows();
        askLayout(2);
    }
    if (s->useAccelerometerForSteering) {
        s->useSteeringWheelForSteering = false;
        if (kits::DriveButton* hb = handbrakeButton.get(); hb && leftButton) {
            // Saved only on the first move. A second call under tilt would otherwise record the
            // left arrow's position as the handbrake's own, and leaving the scheme could not put
            // it back.
            if (!handbrakeMoved) orgHandbrakeButtonPos = hb->transform().position();
            handbrakeMoved = true;
            hb->transform().setPosition(leftButton->transform().position());
        }
        if (steeringWheel && (isActive(steeringWheel.get()) || isActive(bikeSteering.get()))) {
            setActive(objectOf(steeringWheel.get()), false);
            setActive(objectOf(bikeSteering.get()), false);
        }
        hideArrows();
        askLayout(1);
    }
    if (!s->useSteeringWheelForSteering && !s->useAccelerometerForSteering) {
        handbrakeBack();
        if (isActive(steeringWheel.get())) setActive(objectOf(steeringWheel.get()), false);
        if (bikeSteering) setActive(objectOf(bikeSteering.get()), false);
        // The brake goes back to its saved place only when the arrows are being brought back, not
        // on each call in this scheme.
        if (leftButton && !isActive(leftButton.get())) {
            brakeBack();
            setActive(objectOf(leftButton.get()), true);
        }
        if (rightButton && !isActive(rightButton.get())) setActive(objectOf(rightButton.get()), true);
        askLayout(0);
    }
}

// Writes both flags together so that the schemes exclude each other: 2 sets the wheel, 1 the tilt,
// 0 neither. Another index leaves the flags alone but still refreshes the layout.
void MobileDriveButtons::ChangeController(int index) {
    if (kits::VehicleSettings* s = settings()) {
        if (index == 2) {
            s->useAccelerometerForSteering = false;
            s->useSteeringWheelForSteering = true;
        } else if (index == 1) {
            s->useAccelerometerForSteering = true;
            s->useSteeringWheelForSteering = false;
        } else if (index == 0) {
            s->useAccelerometerForSteering = false;
            s->useSteeringWheelForSteering = false;
        }
    }
    CheckControls();
}

void MobileDriveButtons::ChangeCamera() {
    engine::Engine* e = engine::Engine::current();
    if (!e) return;
    // The camera is looked up on each call, so nothing is held between calls and a scene without
    // one is simply left as it is.
    if (auto* cam = e->findObjectOfType<kits::CarCamera>()) cam->ChangeCamera();
}

void MobileDriveButtons::Update() {
    // A missing button reads as 0, so a layout without one of them still feeds the cars.
    gasInput = inputOf(gasButton);
    brakeInput = brakeFeed(brakeButton.get());
    leftInput = inputOf(leftButton);
    rightInput = inputOf(rightButton);
    // With no wheel assigned the field keeps the value it held, 0 from the beginning.
    if (kits::SteeringWheel* w = steeringWheel.get()) steeringWheelInput = w->input;
    kits::VehicleSettings* s = settings();
    if (s && s->useAccelerometerForSteering) {
        // A sideways acceleration of 0.3 with a sensitivity of 2 gives 0.6. The same value goes to
        // the motorbike camera, if a live controller holds one.
        gyroInput = engine::Input::acceleration().x * s->accelerometerSensitivity;
        if (LevelController* gm = LevelController::live())
            if (kits::BikeCamera* cam = gm->bikeCamera()) cam->SetSteer(gyroInput);
    } else {
        // Cleared outside the tilt scheme, or the last tilt would stay in the steering sum and
        // keep the car turning.
        gyroInput = 0;
    }
    handbrakeInput = inputOf(handbrakeButton);
    NOSInput = boostFeed(inputOf(NOSButton));
    // The sources add up: right 1 and left 0.25 with no wheel or tilt give 0.75, and both arrows
    // fully pressed cancel out.
    float steer = steeringFeed(rightInput, leftInput, steeringWheelInput, gyroInput);
    for (auto& r : carControllers) {
        kits::CarController* c = r.get();
        // The list can hold cars that are gone, locked or driven by AI. They are skipped without
        // being reset, so a car that loses control keeps the last values written here.
        if (!c || !c->canControl || c->aiControlled) continue;
        c->throttleInput = gasInput;
        c->brakeInput = brakeInput;
        c->steerInput = steer;
        c->handbrakeInput = handbrakeInput;
        c->boostInput = NOSInput;
    }
}

ZV_TYPE(MobileDriveButtons, engine::Behaviour) {
    t.staticField("agent", &MobileDriveButtons::agent);
    t.field("settingsInstance", &MobileDriveButtons::settingsInstance);
    t.field("carControllers", &MobileDriveButtons::carControllers);
    t.field("gasButton", &MobileDriveButtons::gasButton);
    t.field("brakeButton", &MobileDriveButtons::brakeButton);
    t.field("leftButton", &MobileDriveButtons::leftButton);
    t.field("rightButton", &MobileDriveButtons::rightButton);
    t.field("handbrakeButton", &MobileDriveButtons::handbrakeButton);
    t.field("NOSButton", &MobileDriveButtons::NOSButton);
    t.field("steeringWheel", &MobileDriveButtons::steeringWheel);
    t.field("bikeSteering", &MobileDriveButtons::bikeSteering);
    t.field("gearButton", &MobileDriveButtons::gearButton);
    t.field("gasInput", &MobileDriveButtons::gasInput);
    t.field("brakeInput", &MobileDriveButtons::brakeInput);
    t.field("leftInput", &MobileDriveButtons::leftInput);
    t.field("rightInput", &MobileDriveButtons::rightInput);
    t.field("steeringWheelInput", &MobileDriveButtons::steeringWheelInput);
    t.field("handbrakeInput", &MobileDriveButtons::handbrakeInput);
    t.field("gyroInput", &MobileDriveButtons::gyroInput);
    t.field("NOSInput", &MobileDriveButtons::NOSInput);
    t.field("orgBrakeButtonPos", &MobileDriveButtons::orgBrakeButtonPos);
    // The names are strings apart from the member pointers, so renaming a method in C++ does not
    // change the name registered for it.
    t.op("GetVehicles", &MobileDriveButtons::GetVehicles);
    t.op("CheckControls", &MobileDriveButtons::CheckControls);
    t.op("ChangeController", &MobileDriveButtons::ChangeController);
    t.op("ChangeCamera", &MobileDriveButtons::ChangeCamera);
    t.op("CheckForControlGameManagerC0", &MobileDriveButtons::CheckForControlGameManagerC0);
    t.op("CheckForControlGameManagerC1", &MobileDriveButtons::CheckForControlGameManagerC1);
    t.op("CheckForControlGameManagerC2", &MobileDriveButtons::CheckForControlGameManagerC2);
}

}  // namespace game
