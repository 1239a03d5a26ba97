// Motorbike kit tests: left alone it stays upright for 30 s; it climbs a 15-degree ramp on gas;
// it leans into turns and wheelies on throttle; tipped over it crashes and the rider comes off;
// dropped from a height it lands on its wheels and rides off; the follow camera's inputs steer
// and brake it; touch drag areas in free and fixed-drag modes.
#include <gtest/gtest.h>

#include <cmath>

#include "kit_fixtures.h"
#include "engine/input/input.h"
#include "engine/scene_io/scene_io.h"
#include "engine/ui/ui.h"
#include "kits/motorbike/bike_camera.h"
#include "kits/motorbike/touch_drag_area.h"
#include "kits/vehicle/drive_controls.h"

using namespace engine;
using namespace kits;
using namespace kitstest;

TEST(BikeController, LeftAloneStaysUprightForThirtySeconds) {
    Engine e;
    flatGround(e);
    BikeController* bike = makeBike(e, {0, 0.6f, 0});
    Vec3 start{};
    float worstLean = 0;
    for (int f = 0; f < 30 * 60; ++f) {
        e.frame(1.0 / 60);
        if (f == 60) start = bike->transform().position();
        if (f > 60) worstLean = std::max(worstLean, std::fabs(bike->lean));
    }
    EXPECT_FALSE(bike->crashed);
    EXPECT_LT(worstLean, 2.0f);
    EXPECT_GT(bike->transform().up().y, 0.99f);
    EXPECT_LT(distance(bike->transform().position(), start), 0.2f);
    EXPECT_TRUE(bike->grounded);
}

TEST(BikeController, ClimbsAFifteenDegreeRampOnGas) {
    Engine e;
    flatGround(e);
    // Ramp from z = 8, 25 m long (6.5 m up), then a plateau at its top.
    ramp(e, 15, 8, 25);
    float top = 25 * std::sin(15 * engine::DegToRad);
    GameObject* plateau = e.createObject("Plateau");
    plateau->transform.localPosition = {0, top - 0.5f, 8 + 25 * std::cos(15 * engine::DegToRad) + 30};
    plateau->addComponent<BoxCollider>()->size = {12, 1, 60};
    BikeController* bike = makeBike(e, {0, 0.6f, 0});
    runSeconds(e, 1);
    bike->throttleInput = 0.7f;
    float highest = 0;
    for (int f = 0; f < 8 * 60; ++f) {
        e.frame(1.0 / 60);
        highest = std::max(highest, bike->transform().position().y);
        ASSERT_FALSE(bike->crashed) << "at frame " << f;
    }
    EXPECT_GT(highest, top - 0.3f);
    EXPECT_GT(bike->transform().position().z, 40.0f);  // over the top and onto the plateau
    EXPECT_GT(bike->speed, 10.0f);
}

TEST(BikeController, LeansIntoTurnsAndWheeliesOnThrottle) {
    Engine e;
    flatGround(e, 1000);
    BikeController* bike = makeBike(e, {0, 0.6f, 0});
    runSeconds(e, 1);
    bike->throttleInput = 1;
    float highestPitch = 0;
    for (int f = 0; f < 60; ++f) {
        e.frame(1.0 / 60);
        highestPitch = std::max(highestPitch, bike->pitch);
    }
    EXPECT_GT(highestPitch, 5.0f);  // the front came up
    runSeconds(e, 2);
    EXPECT_LT(bike->pitch, 5.0f);   // and back down at speed
    for (float steer : {1.0f, -1.0f}) {
        bike->throttleInput = 0.5f;
        bike->steerInput = steer;
        Vec3 f0 = bike->transform().forward();
        runSeconds(e, 1.5);
        SCOPED_TRACE(steer);
        EXPECT_GT(steer * bike->lean, 10.0f);                            // leaning into the turn
        EXPECT_GT(steer * cross(f0, bike->transform().forward()).y, 0.1f);  // and turning that way
        EXPECT_FALSE(bike->crashed);
        bike->steerInput = 0;
        runSeconds(e, 2);
        EXPECT_LT(std::fabs(bike->lean), 5.0f);
    }
}

TEST(BikeController, TippedOverItCrashesAndTheRiderComesOff) {
    Engine e;
    flatGround(e);
    BikeController* bike = makeBike(e, {0, 0.6f, 0});
    int heard = 0;
    bike->onCrashed.push_back([&](BikeController&) { ++heard; });
    runSeconds(e, 1);
    GameObject* rider = bike->gameObject()->findChild("Rider");
    ASSERT_NE(rider, nullptr);
    bike->transform().setRotation(Quat::euler(0, 0, 85));
    bike->transform().localPosition.y = 0.6f;
    runSeconds(e, 2);
    EXPECT_TRUE(bike->crashed);
    EXPECT_EQ(heard, 1);
    auto* r = rider->getComponent<BikeRider>();
    EXPECT_TRUE(r->crashed);
    EXPECT_EQ(rider->parent(), nullptr);
    EXPECT_NE(rider->getComponent<Rigidbody>(), nullptr);
    EXPECT_GT(distance(rider->transform.position(), bike->transform().position()), 0.5f);
    // The rider goes with its bike.
    Destroy(bike->gameObject());
    run(e, 2);
    EXPECT_EQ(e.find("Rider"), nullptr);
}

TEST(BikeController, HardHitCrashes) {
    Engine e;
    flatGround(e);
    GameObject* wall = e.createObject("Wall");
    wall->transform.localPosition = {0, 1, 30};
    wall->addComponent<BoxCollider>()->size = {10, 2, 1};
    BikeController* bike = makeBike(e, {0, 0.6f, 0});
    runSeconds(e, 1);
    bike->throttleInput = 1;
    runSeconds(e, 5);
    EXPECT_TRUE(bike->crashed);
    EXPECT_LT(bike->transform().position().z, 30.0f);
}

// Thrown into the air nose up and leaning, left alone the bike squares up to the ground below and
// lands on both wheels; steering in the air leans it back (left) or forward (right) instead.
TEST(BikeController, InTheAirSquaresUpToTheGroundAndTheSteeringLeansIt) {
    struct Case {
        float steer;
        float pitchAfter;  // at least (back) or at most (forward), after half a second
        bool lands;
    };
    for (Case c : {Case{0, 0, true}, Case{-1, 15, false}, Case{1, -5, false}}) {
        SCOPED_TRACE(c.steer);
        Engine e;
        flatGround(e, 1000);
        BikeController* bike = makeBike(e, {0, 1.6f, 0});
        bike->transform().localRotation = Quat::euler(-25, 0, 12);  // nose up, leaning right
        auto* rb = bike->getComponent<Rigidbody>();
        rb->velocity = {0, 2.5f, 12};
        bike->steerInput = c.steer;
        runSeconds(e, 0.45);
        ASSERT_FALSE(bike->grounded);
        if (c.steer < 0) EXPECT_GT(bike->pitch, c.pitchAfter);
        if (c.steer > 0) EXPECT_LT(bike->pitch, c.pitchAfter);
        if (!c.lands) continue;
        EXPECT_LT(std::fabs(bike->pitch), 10.0f);
        EXPECT_LT(std::fabs(bike->lean), 8.0f);
        bike->throttleInput = 0.3f;
        runSeconds(e, 3);
        EXPECT_TRUE(bike->grounded);
        EXPECT_FALSE(bike->crashed);
    }
}

TEST(BikeCamera, FollowsItsTargetAndCarriesSteerAndBrake) {
    Engine e;
    flatGround(e, 1000);
    BikeController* bike = makeBike(e, {0, 0.6f, 0});
    bike->readControls = true;
    auto* cam = e.createObject("BikeCam")->addComponent<BikeCamera>();
    cam->target = bike->gameObject();
    cam->Init();
    runSeconds(e, 1);
    Vec3 behind = bike->transform().position() - Vec3{0, 0, cam->distance} + Vec3{0, cam->height, 0};
    EXPECT_LT(distance(cam->transform().position(), behind), 0.3f) << cam->transform().position().x << " " << cam->transform().position().y << " " << cam->transform().position().z << " vs " << behind.y << " " << behind.z;
    ScreenControls::hold(DriveControl::Gas, 1);
    runSeconds(e, 3);
    EXPECT_GT(bike->speed, 20.0f);
    cam->SetSteer(0.6f);
    runSeconds(e, 0.5);
    EXPECT_GT(bike->steerInput, 0.5f);
    EXPECT_GT(bike->lean, 3.0f);
    cam->SetSteer(0);
    ScreenControls::release(DriveControl::Gas);
    cam->callOperation("SetBackwardAcceleration", OpArg::of("-1"));
    runSeconds(e, 4);
    EXPECT_NEAR(bike->speed, 0.0f, 1.0f);
    cam->SetBackwardAcceleration(0);
    EXPECT_EQ(cam->backwardAcceleration, 0.0f);
    // Views are operations by name, as level triggers send them.
    cam->gameObject()->SendMessage("SideView");
    EXPECT_EQ(cam->view, BikeView::Side);
    cam->gameObject()->SendMessage("NormalView");
    EXPECT_EQ(cam->view, BikeView::Normal);
}

TEST(TouchDragArea, ReportsDragInFreeAndFixedModes) {
    Engine e;
    auto* area = e.createObject("Aim")->addComponent<TouchDragArea>();
    area->areaMin = {1000, 0};
    area->areaMax = {1920, 1080};
    run(e, 1);
    auto touch = [&](int id, Vec2 p, TouchPhase ph) {
        Input::setTouches({Touch{id, p, {}, ph}});
        e.frame(1.0 / 60);
    };
    touch(3, {500, 500}, TouchPhase::Began);  // outside the area
    EXPECT_FALSE(area->touching);
    touch(3, {500, 500}, TouchPhase::Ended);
    touch(4, {1400, 500}, TouchPhase::Began);
    EXPECT_TRUE(area->touching);
    touch(4, {1430, 540}, TouchPhase::Moved);
    EXPECT_EQ(area->getDragDirection(false), (Vec2{30, 40}));
    EXPECT_NEAR(area->getDragDirection(true).x, 30.0f / area->dragRange, 1e-5f);
    touch(4, {1430, 540}, TouchPhase::Stationary);
    EXPECT_EQ(area->getDragDirection(false), (Vec2{0, 0}));           // no movement this frame
    EXPECT_NEAR(area->getDragDirection(true).y, 40.0f / area->dragRange, 1e-5f);  // still held off-centre
    touch(4, {1900, 540}, TouchPhase::Moved);
    EXPECT_NEAR(area->getDragDirection(true).length(), 1.0f, 1e-4f);  // capped
    area->fixedDrag = true;
    touch(4, {1900, 540}, TouchPhase::Stationary);
    EXPECT_EQ(area->dragDirection, area->getDragDirection(true));
    touch(4, {1900, 540}, TouchPhase::Ended);
    Input::setTouches({});
    e.frame(1.0 / 60);
    EXPECT_FALSE(area->touching);
    EXPECT_EQ(area->getDragDirection(true), (Vec2{0, 0}));
}

// On a canvas, a drag begins only where the area is the front-most UI: a finger put down on a
// button laid over the area is the button's. A controller stick stands in for a fixed drag.
TEST(TouchDragArea, LeavesWhatLiesOverItAloneAndTakesAStick) {
    Engine e;
    GameObject* canvas = e.createObject("Canvas");
    canvas->addComponent<Canvas>();
    auto* areaRt = e.createObject("Look", canvas)->addComponent<RectTransform>();
    areaRt->anchorMin = {0, 0};
    areaRt->anchorMax = {1, 1};
    areaRt->sizeDelta = {0, 0};
    auto* area = areaRt->gameObject()->addComponent<TouchDragArea>();
    auto* buttonRt = e.createObject("Gas", canvas)->addComponent<RectTransform>();
    buttonRt->sizeDelta = {200, 200};
    buttonRt->setAnchoredPosition({600, -300});  // from the canvas centre: (1560, 240)
    buttonRt->gameObject()->addComponent<Image>();
    run(e, 1);
    auto touch = [&](Vec2 p, TouchPhase ph) {
        Input::setTouches({Touch{2, p, {}, ph}});
        e.frame(1.0 / 60);
    };
    touch({1560, 240}, TouchPhase::Began);
    touch({1400, 240}, TouchPhase::Moved);
    EXPECT_FALSE(area->touching) << "the button's finger";
    touch({1400, 240}, TouchPhase::Ended);
    touch({900, 600}, TouchPhase::Began);
    touch({1000, 600}, TouchPhase::Moved);
    EXPECT_TRUE(area->touching);
    EXPECT_NEAR(area->getDragDirection(true).x, 100.0f / area->dragRange, 1e-5f);
    touch({1000, 600}, TouchPhase::Ended);
    Input::setTouches({});
    e.frame(1.0 / 60);

    TouchDragArea::setStick({0.5f, -1});
    e.frame(1.0 / 60);
    EXPECT_EQ(area->getDragDirection(true), (Vec2{0, 0})) << "an area that takes no stick";
    area->takesStick = true;
    e.frame(1.0 / 60);
    EXPECT_NEAR(area->getDragDirection(true).x, 0.5f / std::sqrt(1.25f), 1e-5f) << "at most length 1";
    EXPECT_NEAR(area->getDragDirection(true).y, -1.0f / std::sqrt(1.25f), 1e-5f);
    TouchDragArea::setStick({});
    e.frame(1.0 / 60);
    EXPECT_EQ(area->getDragDirection(true), (Vec2{0, 0}));
}

// Dropped from a few metres (a fresh bike is put down 5 m above a save point), the starting bike
// comes down on its wheels and rides off, still or moving; a landing hard enough to put it on its
// body must not leave it lying there with the wheel rays starting under the ground.
TEST(BikeController, DroppedFromAHeightLandsOnItsWheelsAndRidesOff) {
    std::string oldRoot = SceneIO::assetRoot();
    SceneIO::setAssetRoot(ZV_ASSET_DIR);
    for (float height : {3.0f, 5.0f, 7.0f})
        for (float forward : {0.0f, 10.0f}) {
            SCOPED_TRACE(std::to_string(height) + " m at " + std::to_string(forward) + " m/s");
            Engine e;
            flatGround(e, 1000);
            GameObject* v = e.instantiate(TemplateRef{"bike_1"}, Vec3{0, height, 0}, Quat{});
            ASSERT_NE(v, nullptr);
            auto* bike = v->getComponent<BikeController>();
            bike->readControls = false;
            v->getComponent<Rigidbody>()->velocity = {0, 0, forward};
            runSeconds(e, 3);
            EXPECT_FALSE(bike->crashed);
            EXPECT_TRUE(bike->grounded) << "lying on its body at y " << v->transform.position().y;
            float z0 = v->transform.position().z;
            bike->throttleInput = 0.6f;
            runSeconds(e, 3);
            EXPECT_FALSE(bike->crashed);
            EXPECT_GT(v->transform.position().z - z0, 10.0f);
            EXPECT_GT(bike->speed, 20.0f);
        }
    SceneIO::setAssetRoot(oldRoot);
}
