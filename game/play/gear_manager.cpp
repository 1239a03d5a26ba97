// The gear lever's table of moves.
#include "game/play/gear_manager.h"

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/tween/tween.h"
#include "game/play/game_manager.h"
#include "game/play/play_links.h"
#include "game/progress/game_data.h"
#include "kits/motorbike/bike_controller.h"
#include "kits/vehicle/car_controller.h"

namespace game {

// The controller is looked up before the first shift, because parking reports to it. gearisIn is
// class-wide and would otherwise keep the last lever's value. Level 1 begins in park.
void GearManager::Start() {
    engine::Log::debug("Level " + std::to_string(GameData::GetLevel()));
    GameM = dynamic_cast<engine::Component*>(LevelController::find());
    gearisIn = 1;
    if (GameData::GetLevel() == 1) OnParkPadal();
}

namespace {

// Faster than this (km/h) the vehicle is rolling, not standing in a gear.
constexpr float kRolling = 2.0f;

// Returns false and leaves speed untouched when there is no player or it carries neither
// controller. The sign matters to Update: negative means rolling back.
bool playerSpeed(float& speed) {
    GameManager* gm = GameManager::instance.get();
    engine::GameObject* p = gm ? gm->player.get() : nullptr;
    if (!p) return false;
    if (auto* car = p->getComponentInChildren<kits::CarController>()) {
        speed = car->speed;
        return true;
    }
    if (auto* bike = p->getComponentInChildren<kits::BikeController>()) {
        speed = bike->speed;
        return true;
    }
    return false;
}

}  // namespace

// The pedals pick the vehicle's direction, so the lever follows it: a vehicle rolling forward is
// in drive and one rolling back in reverse. Park is only ever the player's shift.
void GearManager::Update() {
    float speed = 0;
    if (!playerSpeed(speed)) return;
    // Between -2 and 2 km/h the lever is left alone, so a vehicle creeping at 1.5 in reverse stays
    // in R. The check on currentPoint makes the change happen once, not on each frame.
    if (speed > kRolling && currentPoint != "D") {
        // Read before currentPoint is overwritten; afterwards there would be no telling whether a
        // parking count has to stop.
        const bool wasPark = currentPoint == "P";
        moveKnob(pointD);
        currentPoint = "D";
        gearisIn = 1;
        if (wasPark) leavePark();
    } else if (speed < -kRolling && currentPoint != "R") {
        const bool wasPark = currentPoint == "P";
        moveKnob(pointR);
        currentPoint = "R";
        gearisIn = -1;
        if (wasPark) leavePark();
    }
}

// Slides the knob to a stop and, if given, runs the completion at the end. Completions call
// moveKnob again, which is how shifts over several stops are chained.
void GearManager::moveKnob(const engine::Ref<engine::GameObject>& stop, void (GearManager::*completion)()) {
    engine::GameObject* knob = gearObj.get();
    engine::GameObject* at = stop.get();
    if (!knob || !at) {
        engine::Log::warn("GearManager: " + (gameObject() ? gameObject()->path() : std::string("?")) +
                          (knob ? " misses a stop of the lever" : " has no knob"));
        // The gear still changes when the lever cannot be drawn: finish the move at once.
        if (completion) invoke(0, [this, completion] { (this->*completion)(); });
        return;
    }
    // Only x and y are tweened, in local space; the knob keeps its depth.
    engine::TweenParams p{{"x", at->transform.localPosition.x}, {"y", at->transform.localPosition.y},
                          {"islocal", true}, {"time", moveTime}, {"delay", 0.0f}, {"easetype", "bounce"}};
    if (!completion) return engine::Tween::moveTo(knob, p);
    // The tween holds a reference instead of a bare pointer, since the lever may be destroyed
    // before the move ends.
    engine::Ref<GearManager> self(this);
    engine::Tween::moveTo(knob, p, [self, completion] {
        if (GearManager* g = self.get(); g && !g->isDestroying()) (g->*completion)();
    });
}

void GearManager::parkGear() {
    PlayLinks::callOn(LevelController::of(GameM.get()), "GearManager", "OnParkGear",
                      [](LevelController& c) { c.OnParkGear(); });
}

// Out of park the vehicle may roll: a parking count stops.
void GearManager::leavePark() {
    PlayLinks::callOn(LevelController::of(GameM.get()), "GearManager", "OnLeavePark",
                      [](LevelController& c) { c.OnLeavePark(); });
}

// From drive the shift is immediate. From reverse it goes by the middle point to drive, and
// FromBtnToDForP then calls this again to take the drive branch. In park only the click is heard.
void GearManager::OnParkPadal() {
    OnClick();
    if (currentPoint == "D") {
        moveKnob(pointP);
        currentPoint = "P";
        gearisIn = 0;
        parkGear();
    } else if (currentPoint == "R") {
        moveKnob(pointBtw, &GearManager::FromBtnToDForP);
    }
}

void GearManager::OnReverse() {
    OnClick();
    if (currentPoint == "D") {
        // currentPoint stays "D" until the knob reaches the middle point; FromBtnToR changes it.
        moveKnob(pointBtw, &GearManager::FromBtnToR);
    } else if (currentPoint == "P") {
        // From park the knob first goes to drive and then this method runs again, now taking the
        // drive branch. That makes three moves of 0.15 seconds, and a second click.
        moveKnob(pointD, &GearManager::OnReverse);
        currentPoint = "D";
        leavePark();
    }
}

// From reverse the gear changes only at the middle point, in FromBtnToD; from park it changes at
// once and the parking count is stopped.
void GearManager::OnDrive() {
    OnClick();
    if (currentPoint == "R") {
        moveKnob(pointBtw, &GearManager::FromBtnToD);
    } else if (currentPoint == "P") {
        moveKnob(pointD);
        currentPoint = "D";
        gearisIn = 1;
        leavePark();
    }
}

void GearManager::FromBtnToR() {
    moveKnob(pointR);
    currentPoint = "R";
    gearisIn = -1;
}

void GearManager::FromBtnToD() {
    moveKnob(pointD);
    currentPoint = "D";
    gearisIn = 1;
}

void GearManager::FromBtnToDForP() {
    moveKnob(pointD, &GearManager::OnParkPadal);
    // This must read "D" by the time the completion runs, or OnParkPadal would send the knob back
    // to the middle point.
    currentPoint = "D";
    gearisIn = 1;
    parkGear();
}

// Spawns a click object at the main camera, or where the template puts it if there is no camera.
void GearManager::OnClick() {
    engine::Engine* e = engine::Engine::current();
    if (!e) return;
    engine::GameObject* s = e->instantiate(engine::TemplateRef{"ButtonClick"});
    if (!s) return;
    if (engine::Camera* cam = engine::Camera::main(); cam && cam->gameObject())
        s->transform.setPosition(cam->gameObject()->transform.position());
    // A click may be followed by a scene change; surviving it keeps the sound from being cut off.
    s->survivesSceneLoads = true;
}

// The quoted names are independent of the C++ members: renaming a member does not rename its entry
// here.
ZV_TYPE(GearManager, engine::Behaviour) {
    t.staticField("gearisIn", &GearManager::gearisIn);
    t.field("currentPoint", &GearManager::currentPoint);
    t.field("gearObj", &GearManager::gearObj);
    t.field("pointP", &GearManager::pointP);
    t.field("pointR", &GearManager::pointR);
    t.field("pointD", &GearManager::pointD);
    t.field("pointBtw", &GearManager::pointBtw);
    t.field("GameM", &GearManager::GameM);
    t.op("OnParkPadal", &GearManager::OnParkPadal);
    t.op("OnReverse", &GearManager::OnReverse);
    t.op("OnDrive", &GearManager::OnDrive);
    t.op("FromBtnToR", &GearManager::FromBtnToR);
    t.op("FromBtnToD", &GearManager::FromBtnToD);
    t.op("FromBtnToDForP", &GearManager::FromBtnToDForP);
    t.op("OnClick", &GearManager::OnClick);
}

}  // namespace game
