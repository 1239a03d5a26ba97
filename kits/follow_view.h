// What the follow cameras of both packages share: a heading that trails the vehicle's own with a
// soft lag (so a twitch of the vehicle does not whip the view round), a look point a little ahead
// of the vehicle as it speeds up, and a spring arm that pulls the camera in front of any scenery
// between it and the vehicle, so the vehicle is never hidden.
// Depends on engine/core (game_object.h, math.h), engine/physics (ray casts).
#pragma once
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace kits {

class FollowView {
public:
    // The horizontal heading the view looks along: it turns towards the vehicle's forward at
    // `rate` per second (1 - e^-rate·dt of the way each frame); `snap` takes it at once.
    engine::Vec3 heading(engine::Vec3 vehicleForward, float dt, float rate, bool snap);
    // The point to look at: the pivot, moved ahead along the heading by `seconds` of the vehicle's
    // forward speed (m/s), at most 6 m.
    static engine::Vec3 lookAhead(engine::Vec3 pivot, engine::Vec3 flat, float forwardSpeed, float seconds);
    // The camera position moved towards the pivot until nothing solid but the vehicle itself
    // stands between them.
    static engine::Vec3 keepInSight(engine::Vec3 pivot, engine::Vec3 pos, const engine::GameObject* vehicle);
    // The vehicle's forward speed in m/s, from its rigid body (0 without one).
    static float forwardSpeed(const engine::GameObject* vehicle);

private:
    float yaw_ = 0;  // degrees about up, 0 along +z
    bool started_ = false;
};

}  // namespace kits
