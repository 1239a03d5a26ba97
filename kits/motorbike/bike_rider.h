// The motorbike package's rider and its crash reaction: Crash() throws the rider off the bike; it
// leaves the bike's hierarchy as a body of its own (capsule, its own mass) carrying the bike's
// velocity plus a kick up and forward, and tumbles. It goes with the bike when the bike is removed.
// Depends on engine/core, engine/physics.
#pragma once
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace kits {

class BikeRider : public engine::Behaviour {
public:
    bool crashed = false;
    float riderMass = 70;
    float kickUp = 3;       // m/s
    float kickForward = 2;  // m/s
    engine::Ref<engine::GameObject> bike;  // the bike it sits on; found above it when unset

    void Crash();
    void Awake() override;
    void Update() override;

private:
    bool thrownFrom_ = false;
};

}  // namespace kits
