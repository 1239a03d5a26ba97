// ParkingController: one of the three volumes of a parking bay ("Front", "Middle", "Back"). While
// the vehicle collider it watches (by object name) stays inside, it reports the bay part to the
// level controller every physics step; when that collider leaves, it reports the part as left.
// Depends on engine/physics (triggers), level_controller.h.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"

namespace game {

class ParkingController : public engine::Behaviour {
public:
    std::string message;
    std::string colliderName;
    engine::Ref<engine::Component> GameM;

    void Start() override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    bool warned_ = false;
    void report(bool parked);
};

}  // namespace game
