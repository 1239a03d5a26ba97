// A level-debugging aid: counts the trigger and collision contacts its object hears (its own
// colliders, and those below it when it carries the rigid body) and keeps the name and tag of the
// last other side, so scenario scripts can check that a contact really happened.
// Depends on engine/core, engine/physics.
#pragma once
#include <string>

#include "engine/core/component.h"

namespace kits {

class ContactCounter : public engine::Behaviour {
public:
    std::string label;      // to pick one in scripts: ContactCounter(label="gate")
    std::string filterTag;  // when set, only contacts whose other side has this tag count
    int triggerEnters = 0, triggerStays = 0, triggerExits = 0;
    int collisionEnters = 0, collisionStays = 0, collisionExits = 0;
    std::string lastOther;
    std::string lastTag;
    float lastImpact = 0;  // m/s, relative speed of the last collision entry

    void ResetCounts();
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnCollisionEnter(engine::Collision& c) override;
    void OnCollisionStay(engine::Collision& c) override;
    void OnCollisionExit(engine::Collision& c) override;

private:
    bool counts(const engine::Collider* other) const;
};

}  // namespace kits
