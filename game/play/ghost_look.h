// The look of a ghost or a replay's vehicle: a vehicle shape without physics (body, cabin for
// cars, wheels with spokes, a bike's rider), measured on the level's vehicle of the same class and
// all in one colour, and GhostMotion, which puts it in a recorded pose each frame: the wheels turn
// by the ground covered along the heading over their radius (from the recorded positions), the
// steered wheels follow the recorded steering, and a bike's rider leans into the steering and
// over the tank on the throttle, easing as the real rider does. A jump of more than a few metres
// between two frames (a vehicle put down again) turns nothing.
// Depends on engine/core, engine/render/mesh_renderer.h (scene data only), kits/vehicle (CarWheel),
// kits/motorbike (BikeRider), ghost_recording.h.
#pragma once
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/play/ghost_recording.h"

namespace game {

engine::GameObject* buildGhostLook(engine::Engine& e, const std::string& name, const engine::GameObject* model, bool bike,
                                   engine::Color c);

class GhostMotion {
public:
    static constexpr float kMaxSteer = 30;      // degrees of the steered wheels at full lock
    static constexpr float kRiderSide = 14;     // degrees the rider leans into full steering
    static constexpr float kRiderForward = 10;  // degrees over the tank at full throttle

    // Takes the look's wheels and rider; a new look starts rolling from its first pose.
    void attach(engine::GameObject* look);
    // Puts the look in `p`; `dt` is the game time since the last pose (the rider's easing).
    void pose(const GhostPose& p, float dt);
    // Metres rolled forwards so far (backwards counts down).
    float rolled() const { return rolled_; }

private:
    struct Wheel {
        engine::Ref<engine::GameObject> part;
        float radius = 0.35f;
        bool steer = false;
    };
    engine::Ref<engine::GameObject> look_;
    std::vector<Wheel> wheels_;
    engine::Ref<engine::GameObject> rider_;
    bool started_ = false;
    engine::Vec3 last_{};
    float rolled_ = 0;
    float side_ = 0, forward_ = 0;
};

}  // namespace game
