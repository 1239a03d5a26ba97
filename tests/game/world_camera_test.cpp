// The look rotation: its two limit rules, the reset at a full turn, the snap of the vertical
// target, smoothing and noise standing still while paused, the kick, the decaying offset, and
// the touch controller's frame-rate request; and in the real in-game scene, the look-around rig
// swinging the follow camera round the vehicle and the frame rate asked for.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/scene_io/scene_io.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/application.h"
#include "engine/time/time.h"
#include "game/play/input_controller_mobile.h"
#include "game/play/game_manager.h"
#include "game/play/rotation_controller.h"
#include "kits/motorbike/touch_drag_area.h"
#include "kits/vehicle/car_camera.h"

namespace {

using game::RotationController;

// Both pairs of limits act as plain stops, and the tighter one decides: -120 ends at the inner
// -90, while 50 ends at the outer 30. The last row shows that the angle is cut and not wrapped,
// since -400 gives -360 and not -40.
TEST(ClampRules, HorizontalStopsAtTheInnerLimits) {
    struct Row {
        float angle, min, max, inMin, inMax, want;
    } rows[] = {
        {0, -360, 360, -90, 90, 0},     {-120, -360, 360, -90, 90, -90}, {120, -360, 360, -90, 90, 90},
        {50, -30, 30, -90, 90, 30},     {-50, -30, 30, -90, 90, -30},    {89.9f, -360, 360, -90, 90, 89.9f},
        {-400, -360, 360, -500, 500, -360},
    };
    for (const Row& r : rows)
        EXPECT_FLOAT_EQ(RotationController::ClampAngle(r.angle, r.min, r.max, r.inMin, r.inMax), r.want) << r.angle;
}

// Passing an inner limit throws the angle out to the outer one: -46 becomes -60, a jump of 14
// degrees, while exactly -45 stays. Where the outer pair is the tighter, as with 20 against 45, it
// acts as a plain stop.
TEST(ClampRules, VerticalJumpsToTheOuterLimits) {
    struct Row {
        float angle, min, max, inMin, inMax, want;
    } rows[] = {
        {0, -60, 60, -45, 45, 0},   {-46, -60, 60, -45, 45, -60}, {46, -60, 60, -45, 45, 60},
        {-45, -60, 60, -45, 45, -45}, {30, -20, 20, -45, 45, 20},   {-30, -20, 20, -45, 45, -20},
    };
    for (const Row& r : rows)
        EXPECT_FLOAT_EQ(RotationController::ClampAngleY(r.angle, r.min, r.max, r.inMin, r.inMax), r.want) << r.angle;
}

struct Rotation : ::testing::Test {
    engine::Engine e;
    RotationController* rc = nullptr;
    // Gravity is off so that the body doesn't fall during the tests. The one frame runs the
    // controller's start, which the tests rely on having happened before they aim or set fields.
    void SetUp() override {
        engine::GameObject* g = e.createObject("Rig");
        g->addComponent<engine::Rigidbody>()->useGravity = false;
        rc = g->addComponent<RotationController>();
        e.frame(1.0 / 60);
    }
    // The time scale is static, so the pause set by one test would otherwise freeze the tests that
    // follow.
    void TearDown() override { engine::Time::setTimeScale(1); }
};

TEST_F(Rotation, StartFreezesTheBodyAndKeepsTheRotation) {
    EXPECT_TRUE(rc->getComponent<engine::Rigidbody>()->freezeRotation);
    EXPECT_EQ(rc->originalRotation, engine::Quat{});
}

// One unit of aim moves the target by 15 degrees in a frame, and the angle then covers a third of
// the gap, 5 degrees. The aim is set back to zero so that the target rests at 15 while the angle
// closes in on it.
TEST_F(Rotation, FollowsTheTargetWithSmoothingAndTurnsTheObject) {
    rc->Aim({1, 0});
    e.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(rc->rotationXtemp, 15);
    EXPECT_FLOAT_EQ(rc->rotationX, 5);  // a third of the way
    rc->Aim({0, 0});
    for (int i = 0; i < 120; ++i) e.frame(1.0 / 60);
    EXPECT_NEAR(rc->rotationX, 15, 1e-3f);
    engine::Vec3 f = rc->transform().localRotation * engine::Vec3::forward();
    // Reads the turn back from the object itself: the forward vector's x against its z gives the
    // angle about the vertical axis, 0 straight ahead and positive to the right.
    EXPECT_NEAR(std::atan2(f.x, f.z) * engine::RadToDeg, 15, 0.01f);
}

TEST_F(Rotation, FullTurnResetsAngleAndTarget) {
    // The limits are opened to 1000 either way so that they don't decide the result. From 359.5
    // the smoothing step towards the far target passes 360, and both values must then go to 0;
    // with the target left standing, the angle would start climbing again.
    rc->clamXMin = -1000;
    rc->clamXMax = 1000;
    rc->minimumX = -1000;
    rc->maximumX = 1000;
    rc->rotationXtemp = 2000;
    rc->rotationX = 359.5f;
    e.frame(1.0 / 60);
    EXPECT_EQ(rc->rotationX, 0);
    EXPECT_EQ(rc->rotationXtemp, 0);
}

TEST_F(Rotation, VerticalTargetBelowTheInnerLimitSnapsToTheMinimum) {
    rc->clamYMin = -40;
    // At 15 degrees a unit this asks for -45, which is past the inner limit of -40. The target
    // must land on the minimum of -60, not stop at -40.
    rc->Aim({0, -3});  // 45 degrees down in one frame
    e.frame(1.0 / 60);
    EXPECT_EQ(rc->rotationYtemp, -60);
}

TEST_F(Rotation, PauseHoldsSmoothingAndNoiseButNotTheTarget) {
    rc->Noise = true;
    // Half a second of noise first, so that the values held during the pause come from a running
    // noise and not from its start.
    for (int i = 0; i < 30; ++i) e.frame(1.0 / 60);
    engine::Time::setTimeScale(0);
    float x = rc->rotationX, nx = rc->noisedeltaX, ny = rc->noisedeltaY;
    rc->Aim({1, 0});
    e.frame(1.0 / 60);
    EXPECT_EQ(rc->rotationX, x);
    EXPECT_EQ(rc->noisedeltaX, nx);
    EXPECT_EQ(rc->noisedeltaY, ny);
    // The target still takes the 15 degrees of the aim while paused. The bound of 14 leaves room
    // for the little that the noise had added before.
    EXPECT_GT(rc->rotationXtemp, 14.0f);
}

TEST_F(Rotation, WithoutNoiseTheBreathHasNoEffect) {
    rc->Holdbreath(0);
    for (int i = 0; i < 60; ++i) e.frame(1.0 / 60);
    EXPECT_EQ(rc->noisedeltaX, 0);
    EXPECT_EQ(rc->noisedeltaY, 0);
    EXPECT_EQ(rc->rotationXtemp, 0);
    // The breath value still moves to the 0 it was given within a second. With the noise off it
    // has nothing to act on, so the deltas and the target stay at exactly 0.
    EXPECT_NEAR(rc->breathHolderVal, 0, 0.01f);
}

TEST_F(Rotation, KickAndForcedOffsetDecay) {
    rc->Stun(10);
    rc->CameraForceRotation({0, 20, 0});
    e.frame(1.0 / 60);
    // One frame takes a twentieth off the kick, from 10 to 9.5. After 300 more frames, 5 s, both
    // the kick and the offset must be almost gone, and the offset must not swing past zero on the
    // way.
    EXPECT_FLOAT_EQ(rc->stunY, 9.5f);
    for (int i = 0; i < 300; ++i) e.frame(1.0 / 60);
    EXPECT_LT(rc->stunY, 0.01f);
    EXPECT_LT(rc->localCameraRotationOffset.y, 0.01f);
    EXPECT_GE(rc->localCameraRotationOffset.y, 0.0f);
    // The vector operations take "x y [z]" by name.
    EXPECT_TRUE(rc->callOperation("Aim", engine::OpArg::of(std::string("0.5 -1"))));
    // No frame has run since the call, so the field still holds the parsed numbers as they were
    // given.
    EXPECT_EQ(rc->mouseDirection, (engine::Vec2{0.5f, -1}));
    EXPECT_TRUE(rc->callOperation("CameraForceRotation", engine::OpArg::of(std::string("1 2 3"))));
    EXPECT_EQ(rc->localCameraRotationOffset, (engine::Vec3{1, 2, 3}));
}

TEST_F(Rotation, TouchControllerFindsItsRotationAndAsksForSixtyFrames) {
    // The rate is set to something else first, so the 60 read below must have been asked for by
    // the controller.
    engine::Application::setTargetFrameRate(30);
    auto* input = rc->gameObject()->addComponent<game::InputControllerMobile>();
    e.frame(1.0 / 60);
    EXPECT_EQ(input->RController.get(), rc);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
}

// In the shipped scene the stick (or a drag) turns the rig, and the chase camera swings round the
// car by that angle from behind it, still looking at it and never below the road.
TEST(LookAround, SwingsTheFollowCameraRoundTheVehicle) {
    // The asset root is shared by the whole program. The inner block ends the engine's life before
    // the old root is put back, so the scene's objects don't outlast the folder they were loaded
    // from.
    const std::string oldRoot = engine::SceneIO::assetRoot();
    engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
    {
        engine::Engine e;
        // The level and mode are stored before the scene loads, so that they are in place when the
        // scene starts up. The frame rate is cleared for the same reason: the 60 checked later
        // must come from the scene.
        e.prefs().setInt("Level", 2);
        e.prefs().setInt("CarMode", 1);
        engine::Application::setTargetFrameRate(-1);
        ASSERT_TRUE(e.loadSceneNow("InGame"));
        auto run = [&](int frames) {
            for (int i = 0; i < frames; ++i) e.frame(1.0 / 60);
        };
        // A second and a half for the scene to start and the chase camera to settle behind the car
        // before the first bearing is taken.
        run(90);
        EXPECT_EQ(engine::Application::targetFrameRate(), 60);
        game::GameManager* gm = game::GameManager::instance.get();
        ASSERT_TRUE(gm && gm->player && gm->vehicleCam);
        const engine::GameObject* car = gm->player.get();
        auto bearing = [&] {  // degrees of the camera round the car, 0 straight behind, + to the right
            engine::Vec3 d = gm->vehicleCam->transform().position() - car->transform.position();
            engine::Vec3 f = car->transform.forward();
            // Splits the flat offset from car to camera into a part to the side and a part to the
            // rear; height is left out. With the car facing +z, a camera at +x gives side 1 and
            // back 0, so 90 degrees, and one at -z gives 0.
            float side = d.x * f.z - d.z * f.x, back = -(d.x * f.x + d.z * f.z);
            return std::atan2(side, back) * engine::RadToDeg;
        };
        EXPECT_NEAR(bearing(), 0, 3) << "behind the car to start with";
        kits::TouchDragArea::setStick({1, 0});
        run(120);  // 0.75 degrees a frame: 90 degrees
        // The stick is static and keeps its value until it is set again, so without this the rig
        // would go on turning. The 180 frames that follow, 3 s, let the camera catch up with the
        // rig.
        kits::TouchDragArea::setStick({0, 0});
        run(180);
        // The sign is dropped, so the test accepts the camera on either side of the car.
        EXPECT_NEAR(std::fabs(bearing()), 90, 4) << "beside the car";
        const engine::Vec3 cam = gm->vehicleCam->transform().position();
        EXPECT_GT(cam.y, car->transform.position().y) << "above the road";
        const engine::Vec3 look = gm->vehicleCam->transform().forward();
        const engine::Vec3 toCar = (car->transform.position() - cam).normalized();
        // Both vectors have length 1, so the sum is the cosine of the angle between them; 0.95
        // allows the view to be about 18 degrees off the car's position.
        EXPECT_GT(look.x * toCar.x + look.y * toCar.y + look.z * toCar.z, 0.95f) << "still looking at the car";
    }
    engine::SceneIO::setAssetRoot(oldRoot);
}

}  // namespace
