// The effects package's exploder: the message "ExplodeNow" bursts `fragments` debris pieces out of
// the object's position (a seeded spread from the engine's random generator, so runs replay), each
// a small body under gravity that removes itself after `debrisLifetime` seconds of game time.
// Depends on engine/core, engine/physics, engine/platform/random.h.
#pragma once
#include "engine/core/component.h"

namespace kits {

class Exploder : public engine::Behaviour {
public:
    int fragments = 12;
    float radius = 0.4f;          // where pieces start, around the centre
    float force = 6;              // m/s outwards
    float debrisSize = 0.15f;
    float debrisLifetime = 1.5f;  // seconds
    bool collide = false;         // pieces bounce off the level instead of passing through
    bool hideOnExplode = false;   // the object itself goes inactive (a box that blows apart)
    int explodeCount = 0;

    void ExplodeNow();
};

// One piece of debris: removes its object after `lifetime` seconds of game time.
class Debris : public engine::Behaviour {
public:
    float lifetime = 1.5f;
    void Start() override;
};

}  // namespace kits
