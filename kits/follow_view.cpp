// The follow cameras' shared heading lag, look-ahead and line of sight.
// Depends on follow_view.h, engine/physics.
#include "kits/follow_view.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace kits {

using engine::Vec3;

Vec3 FollowView::heading(Vec3 f, float dt, float rate, bool snap) {
    Vec3 flat{f.x, 0, f.z};
    // Nose straight up or down (a bike flipping in the air): keep the heading it had.
    if (flat.sqrLength() > 1e-4f) {
        float want = std::atan2(flat.x, flat.z) * engine::RadToDeg;
        if (snap || !started_ || !(rate > 0)) {
            yaw_ = want;
        } else {
            float d = std::remainder(want - yaw_, 360.0f);
            yaw_ = std::remainder(yaw_ + d * (1.0f - std::exp(-rate * std::max(0.0f, dt))), 360.0f);
        }
        started_ = true;
    }
    float a = yaw_ / engine::RadToDeg;
    return {std::sin(a), 0, std::cos(a)};
}

Vec3 FollowView::lookAhead(Vec3 pivot, Vec3 flat, float speed, float seconds) {
    float ahead = std::clamp(speed * seconds, 0.0f, 6.0f);
    return std::isfinite(ahead) ? pivot + flat * ahead : pivot;
}

Vec3 FollowView::keepInSight(Vec3 pivot, Vec3 pos, const engine::GameObject* vehicle) {
    Vec3 d = pos - pivot;
    float len = d.length();
    engine::PhysicsWorld* world = engine::PhysicsWorld::existing();
    if (!(len > 0.3f) || !world || !pivot.isFinite() || !pos.isFinite()) return pos;
    // The world as the last step left it: a query that pushed the scene's poses into it first
    // would move bodies between steps, and a camera must not change the ride.
    auto* rb = vehicle ? const_cast<engine::GameObject*>(vehicle)->getComponent<engine::Rigidbody>() : nullptr;
    btVector3 point, normal;
    float fraction = 1;
    if (!world->rayTestSolid(engine::toBt(pivot), engine::toBt(pos), rb ? rb->nativeBody() : nullptr, point, normal,
                             fraction, nullptr))
        return pos;
    // A little short of what is in the way, so the near plane does not cut into it.
    return pivot + d * (std::max(0.3f, fraction * len - 0.3f) / len);
}

float FollowView::forwardSpeed(const engine::GameObject* vehicle) {
    if (!vehicle) return 0;
    auto* rb = vehicle->getComponent<engine::Rigidbody>();
    if (!rb) return 0;
    Vec3 f = vehicle->transform.forward();
    float v = dot(rb->velocity, f);
    return std::isfinite(v) ? std::max(0.0f, v) : 0.0f;
}

}  // namespace kits
