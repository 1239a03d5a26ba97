// LevelController: what the level props, the driving controls, the gear lever and the parking
// volumes need of the "InGame" scene's level controller (GameManager), so they call it through a
// type without depending on its header. Tests put a small implementation of their own in its place.
// Depends on engine/core (Component, Ref) only.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace kits {
class BikeCamera;
}

namespace game {

class LevelController {
public:
    virtual ~LevelController() = default;

    virtual void OnFinished() = 0;
    virtual void ShowDirection(int directionNo) = 0;
    virtual void LevelFailedByCrash() = 0;
    virtual void LevelFailedByCrashDelay() = 0;
    virtual void StartGame() = 0;
    virtual void OnParkGear() = 0;
    virtual void OnLeavePark() = 0;
    virtual void OnPark(const std::string& part) = 0;
    virtual void OnNotPark(const std::string& part) = 0;
    virtual void CheckControl(int scheme) = 0;
    // The motorbike follow camera the controller holds; null when none.
    virtual kits::BikeCamera* bikeCamera() const = 0;

    // The controller that claimed the slot (live), else the first one in the scene, active or
    // not; null when there is none.
    static LevelController* find();
    // Only the claimed slot: null before a controller claims it or once that one is destroyed.
    static LevelController* live();
    // The controller behind a component reference (null when it is none or gone).
    static LevelController* of(engine::Component* c);

protected:
    // An implementation claims the slot when it takes its own single-instance slot.
    static void claim(engine::Component* self) { slot_ = self; }

private:
    static inline engine::Ref<engine::Component> slot_;
};

}  // namespace game
