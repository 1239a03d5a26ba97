// Car kit tests: the car on flat ground speeds up on gas, stops on brake (then backs up), turns the
// way steering says; on-screen buttons rise while held and feed the car, and run their press and
// release actions once each; the steering wheel drags and springs back; a car without wheels gets
// default ones; the camera follows; the spawn event.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "kit_fixtures.h"
#include "engine/input/input.h"
#include "kits/vehicle/car_camera.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/vehicle_settings.h"

using namespace engine;
using namespace kits;
using namespace kitstest;

namespace {

float yawOf(const Transform& t) {
    Vec3 f = t.forward();
    return std::atan2(f.x, f.z) * engine::RadToDeg;
}

// Counts the press and release actions of a pedal.
class PedalProbe : public Behaviour {
public:
    int downs = 0, ups = 0;
    void Down() { ++downs; }
    void Up() { ++ups; }
};

ZV_TYPE(PedalProbe, Behaviour) {
    t.op("Down", &PedalProbe::Down);
    t.op("Up", &PedalProbe::Up);
}

ClickAction action(Component* target, const char* op) {
    ClickAction a;
    a.target = Ref<Component>(target);
    a.operation = op;
    return a;
}

}  // namespace

TEST(CarController, SettlesOnItsWheelsAndSpeedsUpOnGas) {
    Engine e;
    flatGround(e);
    CarController* car = makeCar(e, {0, 0.6f, 0});
    runSeconds(e, 1.5);
    EXPECT_TRUE(car->grounded);
    EXPECT_NEAR(car->speed, 0.0f, 0.5f);
    float y = car->transform().position().y;
    EXPECT_GT(y, 0.2f);
    EXPECT_LT(y, 0.6f);
    car->throttleInput = 1;
    runSeconds(e, 2);
    float at2 = car->speed;
    runSeconds(e, 3);
    EXPECT_GT(at2, 15.0f);
    EXPECT_GT(car->speed, at2 + 10.0f);
    EXPECT_GT(car->transform().position().z, 20.0f);
    EXPECT_NEAR(car->transform().position().x, 0.0f, 0.5f);  // straight on
    EXPECT_NEAR(yawOf(car->transform()), 0.0f, 2.0f);
}

TEST(CarController, StopsOnBrakeThenBacksUp) {
    Engine e;
    flatGround(e);
    CarController* car = makeCar(e, {0, 0.6f, 0});
    runSeconds(e, 1);
    car->throttleInput = 1;
    runSeconds(e, 4);
    ASSERT_GT(car->speed, 40.0f);
    car->throttleInput = 0;
    car->brakeInput = 1;
    float z0 = car->transform().position().z;
    float stoppedAfter = -1;
    for (int f = 0; f < 300 && stoppedAfter < 0; ++f) {
        e.frame(1.0 / 60);
        if (car->speed < 1.0f) stoppedAfter = f / 60.0f;
    }
    ASSERT_GE(stoppedAfter, 0.0f);
    EXPECT_LT(stoppedAfter, 3.0f);
    EXPECT_LT(car->transform().position().z - z0, 40.0f);
    // Still braking at a standstill: reverse.
    runSeconds(e, 3);
    EXPECT_EQ(car->direction, -1);
    EXPECT_LT(car->speed, -3.0f);
    EXPECT_GT(car->speed, -car->reverseSpeed - 1.0f);
    // Gas while rolling back brakes first, then drives forward again.
    car->brakeInput = 0;
    car->throttleInput = 1;
    runSeconds(e, 3);
    EXPECT_EQ(car->direction, 1);
    EXPECT_GT(car->speed, 5.0f);
}

TEST(CarController, TurnsTheWaySteeringSays) {
    struct Case {
        float steer;
        float sign;
    };
    for (Case c : {Case{1, 1}, Case{-1, -1}}) {
        Engine e;
        flatGround(e);
        CarController* car = makeCar(e, {0, 0.6f, 0});
        runSeconds(e, 1);
        car->throttleInput = 0.6f;
        car->steerInput = c.steer;
        runSeconds(e, 3);
        SCOPED_TRACE(c.steer);
        EXPECT_GT(c.sign * yawOf(car->transform()), 20.0f);           // heading turned that way
        EXPECT_GT(c.sign * car->transform().position().x, 1.0f);      // and so did the path
        EXPECT_GT(c.sign * car->steerAngle, 5.0f);
    }
}

// Full lock narrows with speed, to the angle that corners at the grip it asks for: held at speed,
// the car turns firmly along its heading instead of spinning out.
TEST(CarController, FullLockNarrowsWithSpeedAndAHeldTurnDoesNotSpin) {
    Engine e;
    flatGround(e, 1000);
    CarController* car = makeCar(e, {0, 0.6f, 0});
    runSeconds(e, 1);
    float last = car->steerLock(0);
    EXPECT_FLOAT_EQ(last, car->maxSteerAngle);
    for (float kmh : {15.0f, 30.0f, 45.0f, 70.0f, 110.0f}) {
        float lock = car->steerLock(kmh);
        SCOPED_TRACE(kmh);
        EXPECT_LT(lock, last);
        float v = kmh / 3.6f;
        if (kmh >= 30) EXPECT_LE(v * v * std::tan(lock * engine::DegToRad) / 2.6f, car->steerGrip * 1.01f);
        last = lock;
    }
    car->throttleInput = 1;
    for (int i = 0; i < 600 && car->speed < 45; ++i) e.frame(1.0 / 60);
    ASSERT_GE(car->speed, 45.0f);
    car->throttleInput = 0.3f;
    car->steerInput = 1;
    float startYaw = yawOf(car->transform());
    float worstSlip = 0;
    for (int i = 0; i < 120; ++i) {
        e.frame(1.0 / 60);
        Vec3 v = car->getComponent<engine::Rigidbody>()->velocity, f = car->transform().forward();
        float slip = std::fabs(std::atan2(v.x * f.z - v.z * f.x, v.x * f.x + v.z * f.z)) * engine::RadToDeg;
        worstSlip = std::max(worstSlip, slip);
    }
    EXPECT_GT(yawOf(car->transform()) - startYaw, 25.0f) << "a firm turn";
    EXPECT_LT(worstSlip, 10.0f) << "degrees between where it points and where it goes";
    EXPECT_GT(car->speed, 30.0f) << "not scrubbed off in a slide";
}

TEST(CarController, BoostAndHandbrake) {
    auto topAfter = [](float boost) {
        Engine e;
        flatGround(e, 2000);
        CarController* car = makeCar(e, {0, 0.6f, 0});
        runSeconds(e, 1);
        car->throttleInput = 1;
        car->boostInput = boost;
        runSeconds(e, 3);
        return car->speed;
    };
    EXPECT_GT(topAfter(2.5f), topAfter(1.0f) + 10.0f);

    Engine e;
    flatGround(e);
    CarController* car = makeCar(e, {0, 0.6f, 0});
    runSeconds(e, 1);
    car->throttleInput = 1;
    runSeconds(e, 3);
    car->throttleInput = 0;
    car->handbrakeInput = 1;
    float v0 = car->speed;
    runSeconds(e, 1);
    EXPECT_LT(car->speed, v0 - 10.0f);
}

TEST(CarController, NotAcceptingControlIgnoresInputsAndBrakes) {
    Engine e;
    flatGround(e);
    CarController* car = makeCar(e, {0, 0.6f, 0});
    runSeconds(e, 1);
    car->throttleInput = 1;
    runSeconds(e, 3);
    car->canControl = false;
    runSeconds(e, 4);
    EXPECT_NEAR(car->speed, 0.0f, 1.0f);
    EXPECT_EQ(car->direction, 1);
}

TEST(CarController, WithoutWheelsGetsDefaultWheelsAndALogLine) {
    Engine e;
    flatGround(e);
    std::size_t mark = Log::total();
    CarController* car = makeCar(e, {0, 0.8f, 0}, false, "rally_bare");
    runSeconds(e, 1.5);
    EXPECT_TRUE(loggedSince(mark, "CarController on \"rally_bare\": no wheels; using four default wheels"));
    EXPECT_TRUE(car->grounded);
    car->throttleInput = 1;
    runSeconds(e, 3);
    EXPECT_GT(car->speed, 15.0f);
}

TEST(CarController, KinematicCarStandsStill) {
    Engine e;
    flatGround(e);
    CarController* car = makeCar(e, {0, 0.6f, 0});
    runSeconds(e, 1);
    car->throttleInput = 1;
    runSeconds(e, 2);
    car->getComponent<Rigidbody>()->isKinematic = true;
    Vec3 at = car->transform().position();
    runSeconds(e, 2);
    EXPECT_EQ(car->transform().position(), at);
}

TEST(DriveControls, ButtonsRiseWhileHeldAndFeedTheCar) {
    Engine e;
    flatGround(e);
    CarController* car = makeCar(e, {0, 0.6f, 0});
    GameObject* ui = e.createObject("Controls");
    ui->addComponent<DriveInputFeeder>();
    auto* gas = e.createObject("Gas", ui)->addComponent<DriveButton>();
    gas->control = DriveControl::Gas;
    auto* right = e.createObject("Right", ui)->addComponent<DriveButton>();
    right->control = DriveControl::Right;
    runSeconds(e, 1);
    gas->OnPress();
    run(e, 3);
    EXPECT_GT(gas->input, 0.1f);
    EXPECT_LT(gas->input, 0.5f);  // rising, not jumping
    EXPECT_TRUE(gas->pressing);
    run(e, 30);
    EXPECT_FLOAT_EQ(gas->input, 1.0f);
    EXPECT_FLOAT_EQ(car->throttleInput, 1.0f);
    runSeconds(e, 2);
    EXPECT_GT(car->speed, 10.0f);
    // A script clearing the pressed flag releases the button.
    gas->pressing = false;
    run(e, 30);
    EXPECT_FLOAT_EQ(gas->input, 0.0f);
    EXPECT_FLOAT_EQ(car->throttleInput, 0.0f);
    // Keyboard key and the runner's hold.
    Input::queueKeyDown("right");
    run(e, 30);
    EXPECT_FLOAT_EQ(right->input, 1.0f);
    EXPECT_FLOAT_EQ(car->steerInput, 1.0f);
    Input::queueKeyUp("right");
    ScreenControls::hold(DriveControl::Gas, 0.5f);
    run(e, 2);
    EXPECT_TRUE(gas->pressing);
    EXPECT_FLOAT_EQ(gas->input, 0.5f);
    EXPECT_FLOAT_EQ(ScreenControls::value(DriveControl::Gas), 0.5f);
    ScreenControls::release(DriveControl::Gas);
    run(e, 30);
    EXPECT_FALSE(gas->pressing);
    EXPECT_FLOAT_EQ(gas->input, 0.0f);
}

TEST(DriveControls, PedalActionsRunOncePerPressAndReleaseAndAHiddenHeldPedalIsReleased) {
    Engine e;
    ScreenControls::reset();
    auto* probe = e.createObject("Listener")->addComponent<PedalProbe>();
    GameObject* pedal = e.createObject("Gas");
    auto* b = pedal->addComponent<DriveButton>();
    b->control = DriveControl::Gas;
    b->onPress = {action(probe, "Down")};
    b->onRelease = {action(probe, "Up")};
    auto counts = [&] { return std::pair{probe->downs, probe->ups}; };
    run(e, 2);
    EXPECT_EQ(counts(), std::pair(0, 0));

    ScreenControls::hold(DriveControl::Gas, 1);
    run(e, 10);
    EXPECT_EQ(counts(), std::pair(1, 0)) << "held for ten frames: one press";
    ScreenControls::release(DriveControl::Gas);
    run(e, 3);
    EXPECT_EQ(counts(), std::pair(1, 1));

    // A script writing the pressed flag presses and releases it too.
    b->pressing = true;
    run(e, 2);
    b->pressing = false;
    run(e, 2);
    EXPECT_EQ(counts(), std::pair(2, 2));

    // Hidden while held: released at once, nothing while hidden, pressed again when shown.
    ScreenControls::hold(DriveControl::Gas, 1);
    run(e, 2);
    pedal->SetActive(false);
    EXPECT_EQ(counts(), std::pair(3, 3));
    run(e, 5);
    EXPECT_EQ(counts(), std::pair(3, 3));
    pedal->SetActive(true);
    run(e, 2);
    EXPECT_EQ(counts(), std::pair(4, 3));

    // Going away with its scene while held announces nothing.
    e.destroy(pedal);
    run(e, 2);
    EXPECT_EQ(counts(), std::pair(4, 3));
    ScreenControls::reset();
}

TEST(DriveControls, SteeringWheelDragsAndSpringsBack) {
    Engine e;
    auto* w = e.createObject("Wheel")->addComponent<SteeringWheel>();
    w->center = {300, 200};
    run(e, 1);
    auto touch = [&](Vec2 p, TouchPhase ph) {
        Input::setTouches({Touch{1, p, {}, ph}});
        e.frame(1.0 / 60);
    };
    EXPECT_FALSE(w->beginDrag({900, 900}));  // outside the wheel
    touch({300, 300}, TouchPhase::Began);     // on top of the centre
    EXPECT_TRUE(w->pressed);
    touch({400, 200}, TouchPhase::Moved);     // a quarter turn clockwise
    EXPECT_NEAR(w->wheelAngle, 90.0f, 0.5f);
    EXPECT_NEAR(w->input, 90.0f / w->maximumSteeringAngle, 1e-3f);
    touch({300, 100}, TouchPhase::Moved);
    touch({200, 200}, TouchPhase::Moved);
    touch({300, 300}, TouchPhase::Moved);     // round to the top again: past full lock, clamped
    EXPECT_FLOAT_EQ(w->input, 1.0f);
    touch({300, 300}, TouchPhase::Ended);
    Input::setTouches({});
    EXPECT_FALSE(w->pressed);
    run(e, 60);
    EXPECT_FLOAT_EQ(w->input, 0.0f);
}

// A car on flat ground with the follow camera on it, settled for a second.
struct CameraOnCar {
    Engine e;
    CarController* car = nullptr;
    CarCamera* cam = nullptr;
    CameraOnCar() {
        flatGround(e);
        car = makeCar(e, {0, 0.6f, 0});
        cam = e.createObject("Cam")->addComponent<CarCamera>();
        cam->playerCar = car;
        runSeconds(e, 1);
    }
};

TEST(CarCamera, FollowsSwitchesModesAndTakesTheDrivenCarBack) {
    CameraOnCar s;
    Engine& e = s.e;
    CarController* car = s.car;
    CarCamera* cam = s.cam;
    Vec3 behind = car->transform().position() - car->transform().forward() * cam->distance;
    EXPECT_NEAR(distance(cam->transform().position(), behind + Vec3{0, cam->height, 0}), 0.0f, 0.5f);
    cam->ChangeCamera();
    EXPECT_EQ(cam->cameraMode, CarCameraMode::Hood);
    for (int i = 0; i < 3; ++i) cam->ChangeCamera();
    EXPECT_EQ(cam->cameraMode, CarCameraMode::Chase);
    cam->playerCar = nullptr;
    Vec3 still = cam->transform().position();
    runSeconds(e, 1);
    EXPECT_EQ(cam->transform().position(), still);
    car->throttleInput = 1;
    run(e, 2);
    EXPECT_EQ(cam->playerCar.get(), car);
}

// The chase view swings round to a new heading softly, looks a little ahead of a moving car, and
// comes in front of a wall that stands between it and the car.
TEST(CarCamera, LagsTheHeadingLooksAheadAndKeepsTheCarInSight) {
    CameraOnCar s;
    Engine& e = s.e;
    CarController* car = s.car;
    CarCamera* cam = s.cam;
    auto bearing = [&] {  // degrees of the camera round the car from the +z axis's back
        Vec3 d = car->transform().position() - cam->transform().position();
        return std::atan2(d.x, d.z) * engine::RadToDeg;
    };
    EXPECT_NEAR(bearing(), 0, 1);
    car->transform().setRotation(Quat::euler(0, 90, 0));
    run(e, 2);
    EXPECT_LT(bearing(), 30) << "no whip round";
    runSeconds(e, 2);
    EXPECT_NEAR(bearing(), 90, 5) << "along the new heading";
    // Moving: the view looks past the car, ahead of it.
    car->getComponent<Rigidbody>()->velocity = car->transform().forward() * 15;
    run(e, 1);
    Vec3 look = cam->transform().forward(), toCar = (car->transform().position() - cam->transform().position()).normalized();
    EXPECT_GT(dot(look, car->transform().forward()), dot(toCar, car->transform().forward()));
    // A wall between the car and where the camera wants to be: the camera comes in front of it.
    runSeconds(e, 2);
    car->getComponent<Rigidbody>()->velocity = {};
    runSeconds(e, 1);
    Vec3 p = car->transform().position();
    Vec3 back = -car->transform().forward();
    GameObject* wall = e.createObject("Wall");
    wall->transform.localPosition = p + back * 3.0f + Vec3{0, 1, 0};
    wall->transform.localRotation = car->transform().rotation();
    wall->addComponent<engine::BoxCollider>()->size = {8, 8, 0.5f};
    run(e, 2);
    float behind = dot(cam->transform().position() - p, back);
    EXPECT_LT(behind, 2.8f) << "in front of the wall";
    EXPECT_GT(behind, 0.3f);
}

TEST(CarController, SpawnEventReachesSubscribersOnce) {
    Engine e;
    std::vector<std::string> seen;
    int token = CarController::subscribeSpawned([&](CarController& c) { seen.push_back(c.name()); });
    CarController* car = makeCar(e, {0, 1, 0});
    car->gameObject()->SetActive(false);
    car->gameObject()->SetActive(true);
    CarController::unsubscribeSpawned(token);
    makeCar(e, {5, 1, 0}, true, "Other");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "Car");
}

TEST(VehicleSettings, OneLiveObjectThatSurvivesSceneLoads) {
    Engine e;
    e.setSceneLoader([](Engine&, const std::string&) { return true; });
    VehicleSettings* s = VehicleSettings::get();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->controllerType, ControllerType::Mobile);
    s->useSteeringWheelForSteering = true;
    e.loadSceneNow("Menu");
    EXPECT_EQ(VehicleSettings::get(), s);
    EXPECT_TRUE(VehicleSettings::get()->useSteeringWheelForSteering);
}
