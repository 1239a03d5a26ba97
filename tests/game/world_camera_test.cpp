// The look rotation: its two limit rules, the reset at a full turn, the snap of the vertical
// target, smoothing and noise standing still while paused, the kick, the decaying offset, and
// the touch controller's frame-rate request.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/application.h"
#include "engine/time/time.h"
#include "game/play/input_controller_mobile.h"
#include "game/play/rotation_controller.h"

namespace {

using game::RotationController;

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
    void SetUp() override {
        engine::GameObject* g = e.createObject("Rig");
        g->addComponent<engine::Rigidbody>()->useGravity = false;
        rc = g->addComponent<RotationController>();
        e.frame(1.0 / 60);
    }
    void TearDown() override { engine::Time::setTimeScale(1); }
};

TEST_F(Rotation, StartFreezesTheBodyAndKeepsTheRotation) {
    EXPECT_TRUE(rc->getComponent<engine::Rigidbody>()->freezeRotation);
    EXPECT_EQ(rc->originalRotation, engine::Quat{});
}

TEST_F(Rotation, FollowsTheTargetWithSmoothingAndTurnsTheObject) {
    rc->Aim({1, 0});
    e.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(rc->rotationXtemp, 15);
    EXPECT_FLOAT_EQ(rc->rotationX, 5);  // a third of the way
    rc->Aim({0, 0});
    for (int i = 0; i < 120; ++i) e.frame(1.0 / 60);
    EXPECT_NEAR(rc->rotationX, 15, 1e-3f);
    engine::Vec3 f = rc->transform().localRotation * engine::Vec3::forward();
    EXPECT_NEAR(std::atan2(f.x, f.z) * 180 / 3.14159265f, 15, 0.01f);
}

TEST_F(Rotation, FullTurnResetsAngleAndTarget) {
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
    rc->Aim({0, -3});  // 45 degrees down in one frame
    e.frame(1.0 / 60);
    EXPECT_EQ(rc->rotationYtemp, -60);
}

TEST_F(Rotation, PauseHoldsSmoothingAndNoiseButNotTheTarget) {
    rc->Noise = true;
    for (int i = 0; i < 30; ++i) e.frame(1.0 / 60);
    engine::Time::setTimeScale(0);
    float x = rc->rotationX, nx = rc->noisedeltaX, ny = rc->noisedeltaY;
    rc->Aim({1, 0});
    e.frame(1.0 / 60);
    EXPECT_EQ(rc->rotationX, x);
    EXPECT_EQ(rc->noisedeltaX, nx);
    EXPECT_EQ(rc->noisedeltaY, ny);
    EXPECT_GT(rc->rotationXtemp, 14.0f);
}

TEST_F(Rotation, WithoutNoiseTheBreathHasNoEffect) {
    rc->Holdbreath(0);
    for (int i = 0; i < 60; ++i) e.frame(1.0 / 60);
    EXPECT_EQ(rc->noisedeltaX, 0);
    EXPECT_EQ(rc->noisedeltaY, 0);
    EXPECT_EQ(rc->rotationXtemp, 0);
    EXPECT_NEAR(rc->breathHolderVal, 0, 0.01f);
}

TEST_F(Rotation, KickAndForcedOffsetDecay) {
    rc->Stun(10);
    rc->CameraForceRotation({0, 20, 0});
    e.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(rc->stunY, 9.5f);
    for (int i = 0; i < 300; ++i) e.frame(1.0 / 60);
    EXPECT_LT(rc->stunY, 0.01f);
    EXPECT_LT(rc->localCameraRotationOffset.y, 0.01f);
    EXPECT_GE(rc->localCameraRotationOffset.y, 0.0f);
    // The vector operations take "x y [z]" by name.
    EXPECT_TRUE(rc->callOperation("Aim", engine::OpArg::of(std::string("0.5 -1"))));
    EXPECT_EQ(rc->mouseDirection, (engine::Vec2{0.5f, -1}));
    EXPECT_TRUE(rc->callOperation("CameraForceRotation", engine::OpArg::of(std::string("1 2 3"))));
    EXPECT_EQ(rc->localCameraRotationOffset, (engine::Vec3{1, 2, 3}));
}

TEST_F(Rotation, TouchControllerFindsItsRotationAndAsksForSixtyFrames) {
    engine::Application::setTargetFrameRate(30);
    auto* input = rc->gameObject()->addComponent<game::InputControllerMobile>();
    e.frame(1.0 / 60);
    EXPECT_EQ(input->RController.get(), rc);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
}

}  // namespace
