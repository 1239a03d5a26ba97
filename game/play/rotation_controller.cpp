// Look rotation with smoothing, limits, noise and kick.
#include "game/play/rotation_controller.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/random.h"
#include "engine/time/time.h"

namespace game {

// Turns accumulated look input into a local rotation. Each Update adds the input and noise to
// target angles, moves the shown angles part of the way there, limits them and composes them onto
// the rotation captured in Start, so Start has to run first. Aim, Stun and Holdbreath just set
// values that later updates consume. FixedUpdate separately fades the camera offset set by
// CameraForceRotation.
float RotationController::ClampAngle(float angle, float min, float max, float xMin, float xMax) {
    if (angle < xMin) angle = xMin;
    if (angle > xMax) angle = xMax;
    // std::clamp is undefined when its upper bound is below its lower one; with max under min this
    // returns min instead.
    return std::clamp(angle, min, std::max(min, max));
}

float RotationController::ClampAngleY(float angle, float min, float max, float yMin, float yMax) {
    if (angle < yMin) angle = -360;
    if (angle > yMax) angle = 360;
    return std::clamp(angle, min, std::max(min, max));
}

// The assigned object wins; otherwise the script turns its own. Null when there is neither, so
// callers check.
engine::Transform* RotationController::turned() {
    if (engine::GameObject* g = ObjectToRotate.get()) return &g->transform;
    return gameObject() ? &gameObject()->transform : nullptr;
}

void RotationController::Start() {
    // Keeps physics from turning the body as well, which would compete with the rotation written
    // in Update.
    if (auto* rb = getComponent<engine::Rigidbody>()) rb->freezeRotation = true;
    // The zero pose for the look angles: Update rebuilds the rotation from it each time, so
    // rotations set elsewhere on this object later are overwritten.
    if (engine::Transform* t = turned()) originalRotation = t->localRotation;
}

void RotationController::Update() {
    float t = engine::Time::timeScale();
    // The kick loses a twentieth per update, whatever the time scale: 20 becomes 19, then 18.05.
    stunY += (0 - stunY) / 20.0f;
    if (Noise) {
        float now = engine::Time::time();
        float a = static_cast<float>(engine::Random::range(-10, 10));
        // Drifts a hundredth of the way to a random target, which hides the jumps of the random
        // number. With noiseX 0.1, cosine 1 and a = 5 the target is 0.1, so the first step from 0
        // is 0.001. A time scale of 0 holds the noise still.
        noisedeltaX += t * ((noiseX * std::cos(now) * a / 5.0f - noisedeltaX) / 100.0f);
        float b = static_cast<float>(engine::Random::range(-10, 10));
        noisedeltaY += t * ((noiseY * std::sin(now) * b / 5.0f - noisedeltaY) / 100.0f);
    } else {
        noisedeltaX = noisedeltaY = 0;
    }
    // mouseDirection is not cleared here, so the last Aim keeps turning the rig on each update
    // until another direction is set.
    rotationXtemp += mouseDirection.x * sensitivityX * sensitivityXMult + noisedeltaX * breathHolderVal;
    rotationYtemp += mouseDirection.y * sensitivityY * sensitivityYMult + noisedeltaY * breathHolderVal;
    // A zero divisor would spread NaN through the rig; treat it as no smoothing.
    float delay = delayMouse != 0 && std::isfinite(delayMouse) ? delayMouse : 1.0f;
    // Covers 1/delay of the remaining gap: with delay 3 and a gap of 30 it moves 10, then 6.67 of
    // the 20 left. A larger delayMouse gives a slower, softer look.
    rotationX += (rotationXtemp - rotationX) / delay * t;
    rotationY += (rotationYtemp - rotationY) / delay * t;
    // Checked before the clamp, which with limits of ±360 would otherwise hold the angle at the
    // end of a full turn. The target is reset too, or the smoothing would chase the old value and
    // spin the rig back.
    if (rotationX >= 360 || rotationX <= -360) rotationX = rotationXtemp = 0;
    rotationX = ClampAngle(rotationX, minimumX, maximumX, clamXMin, clamXMax);
    rotationY = ClampAngleY(rotationY, minimumY, maximumY, clamYMin, clamYMax);
    // The target is limited along with the shown angle, so pushing against the vertical limit
    // builds up no excess that must be undone before the view moves back.
    rotationYtemp = ClampAngleY(rotationYtemp, minimumY, maximumY, clamYMin, clamYMax);
    if (engine::Transform* tr = turned()) {
        engine::Quat xq = engine::Quat::angleAxis(rotationX, engine::Vec3::up());
        // stunY is added here and not to rotationY, so a kick can exceed the vertical limits and
        // leaves no lasting offset once it has decayed.
        engine::Quat yq = engine::Quat::angleAxis(rotationY + stunY, engine::Vec3{-1, 0, 0});
        // The order matters: the tilt applies within the already turned frame. Swapping xq and yq
        // would roll the view when looking sideways and up together.
        tr->localRotation = originalRotation * xq * yq;
    }
    // Eases the noise strength a tenth of the way per update: after Holdbreath(0) it goes 1, 0.9,
    // 0.81.
    breathHolderVal += (breathHolderValtarget - breathHolderVal) / 10.0f;
}

void RotationController::FixedUpdate() {
    float k = engine::Time::fixedDeltaTime() * 3.0f;
    // Fades the offset towards zero by three times the step length; a fixed step of 0.02 s removes
    // 6 percent.
    localCameraRotationOffset = localCameraRotationOffset + (engine::Vec3{} - localCameraRotationOffset) * k;
}

namespace {
// "x y" / "x y z" arguments of the vector operations.
bool readFloats(const engine::OpArg& a, float* out, int n) {
    // Fails when fewer than n numbers can be read, and out may then be partly filled, so callers
    // use it just on success. Text after the n-th number is ignored.
    std::istringstream in(a.text);
    for (int i = 0; i < n; ++i)
        if (!(in >> out[i])) return false;
    return true;
}
}  // namespace

ZV_TYPE(RotationController, engine::Behaviour) {
    t.field("mouseDirection", &RotationController::mouseDirection);
    t.field("ObjectToRotate", &RotationController::ObjectToRotate);
    t.field("sensitivityX", &RotationController::sensitivityX);
    t.field("sensitivityY", &RotationController::sensitivityY);
    t.field("sensitivityXMult", &RotationController::sensitivityXMult);
    t.field("sensitivityYMult", &RotationController::sensitivityYMult);
    t.field("minimumX", &RotationController::minimumX);
    t.field("maximumX", &RotationController::maximumX);
    t.field("minimumY", &RotationController::minimumY);
    t.field("maximumY", &RotationController::maximumY);
    t.field("clamXMin", &RotationController::clamXMin);
    t.field("clamXMax", &RotationController::clamXMax);
    t.field("clamYMin", &RotationController::clamYMin);
    t.field("clamYMax", &RotationController::clamYMax);
    t.field("delayMouse", &RotationController::delayMouse);
    t.field("Noise", &RotationController::Noise);
    t.field("noiseX", &RotationController::noiseX);
    t.field("noiseY", &RotationController::noiseY);
    t.field("noisedeltaX", &RotationController::noisedeltaX);
    t.field("noisedeltaY", &RotationController::noisedeltaY);
    t.field("breathHolderVal", &RotationController::breathHolderVal);
    t.field("breathHolderValtarget", &RotationController::breathHolderValtarget);
    t.field("stunY", &RotationController::stunY);
    t.field("rotationX", &RotationController::rotationX);
    t.field("rotationY", &RotationController::rotationY);
    t.field("rotationXtemp", &RotationController::rotationXtemp);
    t.field("rotationYtemp", &RotationController::rotationYtemp);
    t.field("originalRotation", &RotationController::originalRotation);
    t.field("localCameraRotationOffset", &RotationController::localCameraRotationOffset);
    // Takes text such as "0.5 -1"; if it does not parse, the previous direction stays in force.
    t.rawOp("Aim", engine::ArgKind::Text, false, [](RotationController* r, const engine::OpArg& a) {
        float v[2];
        if (readFloats(a, v, 2)) r->Aim({v[0], v[1]});
    });
    t.op("Holdbreath", &RotationController::Holdbreath);
    t.op("Stun", &RotationController::Stun);
    t.rawOp("CameraForceRotation", engine::ArgKind::Text, false, [](RotationController* r, const engine::OpArg& a) {
        float v[3];
        if (readFloats(a, v, 3)) r->CameraForceRotation({v[0], v[1], v[2]});
    });
}

}  // namespace game
