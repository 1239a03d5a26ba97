// Follow camera of the motorbike package: placement per view, smoothing in game time, the two
// inputs it carries for its bike, and its registry entry (the view operations are sent by name).
// Depends on engine/core, engine/time.
#include "kits/motorbike/bike_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/time/time.h"
#include "kits/look_around.h"

namespace kits {

using engine::Quat;
using engine::Vec3;

// Only raises the flag: the next LateUpdate that has a target hands it to the heading filter,
// blends with a factor of 1 and clears it.
void BikeCamera::Init() { snap_ = true; }

// NaN and infinities become 0, since std::clamp would let a NaN through; 1.7 is stored as 1.
void BikeCamera::SetSteer(float v) { steer = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }

void BikeCamera::SetBackwardAcceleration(float v) {
    backwardAcceleration = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

// An enabled camera aimed at this bike wins at once; failing that, the first enabled one without a
// target. A camera following something else is not borrowed.
BikeCamera* BikeCamera::forTarget(const engine::GameObject* bike) {
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    BikeCamera* any = nullptr;
    for (BikeCamera* c : e->findObjectsOfType<BikeCamera>()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->target.get() == bike) return c;
        if (!any && !c->target) any = c;
    }
    return any;
}

void BikeCamera::LateUpdate() {
    engine::GameObject* t = target.get();
    if (!t) return;
    Vec3 p = t->transform.position();
    float dt = engine::Time::deltaTime();
    Vec3 flat = follow_.heading(t->transform.forward(), dt, headingLag, snap_);
    Vec3 side = cross(Vec3::up(), flat);
    Vec3 want;
    // The look rig turns the view round this point, 0.8 above the target's origin, and the sight
    // check starts from it.
    Vec3 pivot = p + Vec3{0, 0.8f, 0};
    Vec3 look = FollowView::lookAhead(pivot, flat, FollowView::forwardSpeed(t), lookAhead);
    switch (view) {
        // With the default distance and height, Normal sits 4.5 behind and 1.8 up, Far 8.1 behind
        // and 3.24 up.
        case BikeView::Normal: want = p - flat * distance + Vec3{0, height, 0}; break;
        case BikeView::Close: want = p - flat * (distance * 0.55f) + Vec3{0, height * 0.7f, 0}; break;
        case BikeView::Far: want = p - flat * (distance * 1.8f) + Vec3{0, height * 1.8f, 0}; break;
        case BikeView::Side: want = p + side * (distance * 1.2f) + Vec3{0, height * 0.6f, 0}; look = pivot; break;
        case BikeView::Top: want = p + Vec3{0, distance * 3.0f, 0} - flat * 1.0f; look = pivot; break;
    }
    if (view != BikeView::Top) lookAround(lookRig.get(), pivot, flat, want);
    // Exponential blend, so two half steps cover as much as one whole step towards a fixed goal.
    // Smoothness 5 and dt 0.02 give k of about 0.095; dt 0 leaves the camera still.
    float k = snap_ ? 1.0f : 1.0f - std::exp(-smoothness * dt);
    snap_ = false;
    Vec3 pos = FollowView::keepInSight(pivot, engine::lerp(transform().position(), want, k), t);
    transform().setPosition(pos);
    Vec3 dir = look - pos;
    // From the top the view runs almost parallel to world up, which could not fix its roll, so the
    // heading serves as up. A near-zero direction keeps the old rotation.
    if (dir.sqrLength() > 1e-6f) transform().setRotation(Quat::lookRotation(dir, view == BikeView::Top ? flat : Vec3::up()));
}

ZV_ENUM(BikeView, {{"Normal", BikeView::Normal},
                   {"Close", BikeView::Close},
                   {"Far", BikeView::Far},
                   {"Side", BikeView::Side},
                   {"Top", BikeView::Top}});

// Views are sent by these strings, so renaming one breaks its senders.
ZV_TYPE(BikeCamera, engine::Behaviour) {
    t.field("target", &BikeCamera::target);
    t.field("view", &BikeCamera::view);
    t.field("distance", &BikeCamera::distance);
    t.field("height", &BikeCamera::height);
    t.field("smoothness", &BikeCamera::smoothness);
    t.field("headingLag", &BikeCamera::headingLag);
    t.field("lookAhead", &BikeCamera::lookAhead);
    t.field("steer", &BikeCamera::steer);
    t.field("backwardAcceleration", &BikeCamera::backwardAcceleration);
    t.field("lookRig", &BikeCamera::lookRig);
    t.op("Init", &BikeCamera::Init);
    t.op("SetSteer", &BikeCamera::SetSteer);
    t.op("SetBackwardAcceleration", &BikeCamera::SetBackwardAcceleration);
    t.op("NormalView", &BikeCamera::NormalView);
    t.op("CloseView", &BikeCamera::CloseView);
    t.op("FarView", &BikeCamera::FarView);
    t.op("SideView", &BikeCamera::SideView);
    t.op("TopView", &BikeCamera::TopView);
}

}  // namespace kits
