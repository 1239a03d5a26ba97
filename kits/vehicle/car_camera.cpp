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

void CarCamera::ChangeCamera() {
    cameraMode = static_cast<CarCameraMode>((static_cast<int>(cameraMode) + 1) % 4);
    snapped_ = false;
}

void CarCamera::LateUpdate() {
    CarController* car = playerCar.get();
    if (!car && autoFollow) {
        if (engine::Engine* e = engine::Engine::current())
            for (CarController* c : e->findObjectsOfType<CarController>()) {
                bool driven = std::fabs(c->throttleInput) + std::fabs(c->brakeInput) + std::fabs(c->steerInput) > 0.01f;
                if (c->canControl && !c->aiControlled && driven) {
                    playerCar = c;
                    car = c;
                    snapped_ = false;
                    break;
                }
            }
    }
    if (!car) return;
    engine::Transform& target = car->transform();
    Vec3 p = target.position();
    Quat r = target.rotation();
    Vec3 fwd = r * Vec3::forward();
    Vec3 flat = Vec3{fwd.x, 0, fwd.z}.normalized();
    if (flat.sqrLength() < 1e-6f) flat = Vec3::forward();
    Vec3 wantPos;
    Quat wantRot;
    float dt = engine::Time::deltaTime();
    switch (cameraMode) {
        case CarCameraMode::Chase:
            wantPos = p - flat * distance + Vec3{0, height, 0};
            lookAround(lookRig.get(), p + Vec3{0, 1, 0}, flat, wantPos);
            wantRot = Quat::lookRotation(p + Vec3{0, 1, 0} - wantPos);
            break;
        case CarCameraMode::Hood:
            wantPos = p + r * Vec3{0, 1.2f, 0.6f};
            wantRot = r;
            break;
        case CarCameraMode::Top:
            wantPos = p + Vec3{0, topHeight, 0} - flat * 2.0f;
            wantRot = Quat::lookRotation(p - wantPos, flat);
            break;
        case CarCameraMode::Orbit: {
            orbitAngle_ = std::fmod(orbitAngle_ + orbitSpeed * dt, 360.0f);
            Vec3 around = Quat::angleAxis(orbitAngle_, Vec3::up()) * (flat * -distance);
            wantPos = p + around + Vec3{0, height, 0};
            wantRot = Quat::lookRotation(p - wantPos);
            break;
        }
    }
    float k = snapped_ ? 1.0f - std::exp(-smoothness * dt) : 1.0f;
    if (cameraMode == CarCameraMode::Hood) k = 1;
    transform().setPosition(engine::lerp(transform().position(), wantPos, k));
    transform().setRotation(Quat::slerp(transform().rotation(), wantRot, k));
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
    t.field("lookRig", &CarCamera::lookRig);
    t.op("ChangeCamera", &CarCamera::ChangeCamera);
}

}  // namespace kits
