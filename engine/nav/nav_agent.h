// Navigation agent: moves its object toward `destination` over the ground at `speed` (speeding up
// and slowing down with `acceleration`, turning at `angularSpeed`) and stops there (within
// `stoppingDistance`). The way is a straight line across the level; the height follows the ground
// found by a ray cast straight down (the agent's own colliders are skipped), plus `baseOffset`.
// Moves in Update by game time, so nothing moves while the game is paused.
// Depends on engine/core, engine/physics (ray casts), engine/time.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class NavMeshAgent : public Behaviour {
public:
    float speed = 3.5f;
    float angularSpeed = 120;  // degrees per second
    float acceleration = 8;
    float stoppingDistance = 0;
    float baseOffset = 0;
    bool updateRotation = true;
    bool followGround = true;
    bool isStopped = false;

    Vec3 destination{};  // writing it (a script, a scene file) also starts the way there
    bool hasPath = false;
    float remainingDistance = 0;
    Vec3 velocity{};

    bool setDestination(Vec3 target);  // false (and a log line) for a target that is not a number
    void resetPath();
    void SetDestinationText(const std::string& xyz);  // "x y z", for scripts
    void Stop() { isStopped = true; }
    void Resume() { isStopped = false; }

    void Update() override;

private:
    float currentSpeed_ = 0;
    Vec3 applied_{};
    bool appliedOnce_ = false;
};

}  // namespace engine
