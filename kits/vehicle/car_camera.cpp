// Follow camera of the vehicle package: per-mode placement with smoothing in game time, mode
// switching, and picking the driven car up again.
// Depends on engine/core, engine/time.
#include "kits/vehicle/car_camera.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/time/time.h"
#include "kits/look_around.h"

namespace kits {

using engine::Quat;
using engine::Vec3;

// Places the camera behind, on, above or around a car. LateUpdate finds the car, works out a
// wanted position and look point for the current mode, and eases the camera there; the hood view
// alone is fixed rigidly to the car. snapped_ ties the steps together: while it is false the next
// placement skips the smoothing, and both a mode switch and a newly picked car clear it.
// ChangeCamera steps through the four modes and wraps round, so Orbit gives (3 + 1) % 4 = 0, which
// is Chase.
void CarCamera::ChangeCamera() {
    cameraMode = static_cast<CarCameraMode>((static_cast<int>(cameraMode) + 1) % 4);
    snapped_ = false;
}

void CarCamera::LateUpdate() {
    CarController* car = playerCar.get();
    if (!car && autoFollow) {
        if (engine::Engine* e = engine::Engine::current())
            for (CarController* c : e->findObjectsOfType<CarController>()) {
                // Throttle, brake or steering alone is enough to count as driven; the handbrake
                // and the boost are not looked at.
                bool driven = std::fabs(c->throttleInput) + std::fabs(c->brakeInput) + std::fabs(c->steerInput) > 0.01f;
                if (c->canControl && !c->aiControlled && driven) {
                    playerCar = c;
                    car = c;
                    // The new car may be far away, so the camera jumps to it instead of sweeping
                    // across the level.
                    snapped_ = false;
                    break;
                }
            }
    }
    if (!car) return;
    engine::Transform& target = car->transform();
    Vec3 p = target.position();
    Quat r = target.rotation();
    float dt = engine::Time::deltaTime();
    Vec3 flat = view_.heading(r * Vec3::forward(), dt, headingLag, !snapped_);
    Vec3 pivot = p + Vec3{0, 1, 0};
    Vec3 look = FollowView::lookAhead(pivot, flat, FollowView::forwardSpeed(car->gameObject()), lookAhead);
    Vec3 wantPos;
    switch (cameraMode) {
        case CarCameraMode::Chase:
            wantPos = p - flat * distance + Vec3{0, height, 0};
            lookAround(lookRig.get(), pivot, flat, wantPos);
            break;
        case CarCameraMode::Hood:
            wantPos = p + r * Vec3{0, 1.2f, 0.6f};
            break;
        case CarCameraMode::Top:
            wantPos = p + Vec3{0, topHeight, 0} - flat * 2.0f;
            look = p;
            break;
        case CarCameraMode::Orbit: {
            // fmod keeps the angle below a full turn, so it does not lose precision over a long
            // orbit.
            orbitAngle_ = std::fmod(orbitAngle_ + orbitSpeed * dt, 360.0f);
            Vec3 around = Quat::angleAxis(orbitAngle_, Vec3::up()) * (flat * -distance);
            wantPos = p + around + Vec3{0, height, 0};
            look = pivot;
            break;
        }
    }
    // The exponential makes the easing independent of the frame rate: two half steps leave the
    // same remaining distance as one whole step. With smoothness 6 and a 1/60 s frame, k is about
    // 0.095.
    float k = snapped_ ? 1.0f - std::exp(-smoothness * dt) : 1.0f;
    if (cameraMode == CarCameraMode::Hood) {
        transform().setPosition(wantPos);
        transform().setRotation(r);
    } else {
        Vec3 pos = FollowView::keepInSight(pivot, engine::lerp(transform().position(), wantPos, k), car->gameObject());
        transform().setPosition(pos);
        // A look direction of almost no length gives no usable rotation, so the camera keeps its
        // last one. The top view looks nearly straight down, where world up is a poor reference,
        // so the heading takes its place.
        if ((look - pos).sqrLength() > 1e-6f)
            transform().setRotation(cameraMode == CarCameraMode::Top ? Quat::lookRotation(look - pos, flat)
                                                                     : Quat::lookRotation(look - pos));
    }
    snapped_ = true;
}

ZV_ENUM(CarCameraMode, {{"Chase", CarCameraMode::Chase},
                        {"Hood", CarCameraMode::Hood},
                        {"Top", CarCameraMode::Top},
                        {"Orbit", CarCameraMode::Orbit}});

ZV_TYPE(CarCamera, engine::Behaviour) {
    t.field("playerCar", &CarCamera::playerCar);
    t.field("cameraMode", &CarCamera::cameraMode);
    t.field("autoFollow", &CarCamera::autoFollow);
    t.field("distance", &CarCamera::distance);
    t.field("height", &CarCamera::height);
    t.field("smoothness", &CarCamera::smoothness);
    t.field("topHeight", &CarCamera::topHeight);
    t.field("orbitSpeed", &CarCamera::orbitSpeed);
    t.field("headingLag", &CarCamera::headingLag);
    t.field("lookAhead", &CarCamera::lookAhead);
    t.field("lookRig", &CarCamera::lookRig);
    t.op("ChangeCamera", &CarCamera::ChangeCamera);
}

}  // namespace kits
