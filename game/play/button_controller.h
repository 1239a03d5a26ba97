// ButtonController: a trigger button on the course. Something standing on it sends "AnimateIn" to
// `messageTo` once per stay, leaving it sends "AnimateOut"; each plays its sound ("ButtonIn",
// "ButtonOut") and only the latest sound object is kept.
// Depends on engine/physics (triggers), engine/core (instantiate, destroy).
#pragma once
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"

namespace game {

class ButtonController : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> messageTo;
    engine::Ref<engine::GameObject> soundObj;
    bool isStay = false;

    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void playSound(const char* resource);
};

}  // namespace game
