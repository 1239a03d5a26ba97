// RotationController: turns an object (a camera rig as a rule) by a look direction, smoothed, with
// inner and outer limits, an optional breathing noise and a short vertical kick.
// ClampAngle / ClampAngleY are the limit rules: the horizontal angle stops at its inner limits,
// the vertical one jumps to an outer limit as soon as it leaves its inner range.
// Depends on engine/core, engine/physics/rigidbody.h, engine/time, engine/platform/random.h.
#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace game {

class RotationController : public engine::Behaviour {
public:
    engine::Vec2 mouseDirection{};
    engine::Ref<engine::GameObject> ObjectToRotate;
    float sensitivityX = 15, sensitivityY = 15;
    float sensitivityXMult = 1, sensitivityYMult = 1;
    float minimumX = -360, maximumX = 360;
    float minimumY = -60, maximumY = 60;
    float clamXMin = -360, clamXMax = 360;
    float clamYMin = -60, clamYMax = 60;
    float delayMouse = 3;
    bool Noise = false;
    float noiseX = 0.1f, noiseY = 0.1f;
    float noisedeltaX = 0, noisedeltaY = 0;
    float breathHolderVal = 1, breathHolderValtarget = 1;
    float stunY = 0;
    float rotationX = 0, rotationY = 0;
    float rotationXtemp = 0, rotationYtemp = 0;
    engine::Quat originalRotation{};
    engine::Vec3 localCameraRotationOffset{};

    void Aim(engine::Vec2 direction) { mouseDirection = direction; }
    void Holdbreath(float val) { breathHolderValtarget = val; }
    void Stun(float val) { stunY = val; }
    void CameraForceRotation(engine::Vec3 axis) { localCameraRotationOffset = axis; }

    static float ClampAngle(float angle, float min, float max, float clamXMin, float clamXMax);
    static float ClampAngleY(float angle, float min, float max, float clamYMin, float clamYMax);

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    engine::Transform* turned();
};

}  // namespace game
