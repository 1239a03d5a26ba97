// The driving controls on the shipped InGameControls template with the real vehicle templates:
// the steering and boost feed, which cars are fed, the finish brake while the pedals are hidden,
// the set-up of each steering scheme from the package's flags, the retry while the level
// controller is not live yet, the non-mobile mode, the tilt, and the gear lever's table of moves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/scene_io/scene_io.h"
#include "engine/ui/ui.h"
#include "tests/game/level_controller_probe.h"
#include "game/play/gear_manager.h"
#include "game/play/mobile_drive_buttons.h"
#include "game/play/play_links.h"
#include "game/progress/game_data.h"
#include "kits/motorbike/bike_camera.h"
#include "kits/vehicle/car_controller.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/vehicle_settings.h"

namespace worldcontrols {

// Records the calls the controls make on the level controller: each layout index in order, and a
// count for each of the two park calls. A test can then tell a missing call from a repeated one.
class ControlsProbe : public testgame::LevelControllerProbe {
public:
    std::vector<int> layouts;
    int parkGear = 0;
    int leftPark = 0;
    void CheckControl(int i) override { layouts.push_back(i); }
    void OnParkGear() override { ++parkGear; }
    void OnLeavePark() override { ++leftPark; }
};

}  // namespace worldcontrols

namespace {

using engine::GameObject;
using engine::Vec3;
using game::GameData;
using game::GearManager;
using game::MobileDriveButtons;
using kits::DriveControl;
using kits::ScreenControls;
using worldcontrols::ControlsProbe;

TEST(DriveFeed, SteeringIsRightMinusLeftPlusWheelPlusTilt) {
    // The row with steer 3 shows that the sum is not held to one, and the last row mixes all four:
    // 0.3 - 0.8 + 0.2 - 0.1 = -0.4.
    struct Row {
        float right, left, wheel, gyro, steer;
    } rows[] = {
        {0, 0, 0, 0, 0},      {1, 0, 0, 0, 1},         {0, 1, 0, 0, -1},    {1, 1, 0, 0, 0},
        {0, 0, -0.5f, 0, -0.5f}, {0, 0, 0, 2.5f, 2.5f}, {1, 0, 1, 1, 3},    {0.3f, 0.8f, 0.2f, -0.1f, -0.4f},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(MobileDriveButtons::steeringFeed(r.right, r.left, r.wheel, r.gyro), r.steer, 1e-6f)
            << r.right << " " << r.left << " " << r.wheel << " " << r.gyro;
}

TEST(DriveFeed, BoostIsOneReleasedUpToTwoAndAHalf) {
    // The rows fit two and a half times the button, held between 1 and 2.5: 0.4 gives exactly 1,
    // 0.5 gives 1.25, and a reading of 3 gives no more than a full press.
    struct Row {
        float button, boost;
    } rows[] = {{0, 1}, {0.2f, 1}, {0.4f, 1}, {0.5f, 1.25f}, {0.8f, 2}, {1, 2.5f}, {3, 2.5f}};
    for (const Row& r : rows) EXPECT_NEAR(MobileDriveButtons::boostFeed(r.button), r.boost, 1e-6f) << r.button;
}

struct Controls : ::testing::Test {
    engine::Engine e;
    // Read while the fixture is being constructed, which is before SetUp points the root at the
    // shipped assets, so TearDown can put the earlier root back.
    std::string oldRoot = engine::SceneIO::assetRoot();
    ControlsProbe* probe = nullptr;
    kits::VehicleSettings* settings = nullptr;
    GameObject* ui = nullptr;
    MobileDriveButtons* mdb = nullptr;

    void SetUp() override {
        engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
        // The settings come from a static getter and outlive the engine, so each flag the tests
        // change is set again here; otherwise one test's steering scheme would leak into the next.
        settings = kits::VehicleSettings::get();
        settings->controllerType = kits::ControllerType::Mobile;
        settings->useAccelerometerForSteering = false;
        settings->useSteeringWheelForSteering = false;
        settings->accelerometerSensitivity = 2.5f;
        GameData::SetCarMode(1);
        // Level 1 starts the lever in park (see LevelOneStartsInPark), while the gear table counts
        // its moves from D.
        GameData::SetLevel(2);
        GameObject* ground = e.createObject("Ground");
        // The box is 1 high and centred at -0.5, so the ground's surface is at y = 0 and cars
        // created at 0.3 start just above it.
        ground->transform.localPosition = {0, -0.5f, 0};
        ground->addComponent<engine::BoxCollider>()->size = {400, 1, 400};
    }
    void TearDown() override {
        engine::SceneIO::setAssetRoot(oldRoot);
        engine::Input::setAcceleration({0, 0, -1});
        GearManager::gearisIn = 1;  // class-wide: later tests start in drive
    }
    void withController() { probe = e.createObject("LevelController")->addComponent<ControlsProbe>(); }
    // The set-up happens within the frame run here, so a test that needs another controller type,
    // level or tilt flag sets it before calling. An ASSERT in here returns from this helper, not
    // from the test that called it.
    void loadControls() {
        ui = e.instantiate(engine::TemplateRef{"InGameControls"});
        ASSERT_NE(ui, nullptr);
        mdb = ui->getComponent<MobileDriveButtons>();
        ASSERT_NE(mdb, nullptr);
        e.frame(1.0 / 60);
    }
    // Paths are relative to the controls' root, so loadControls has to come first.
    GameObject* part(const char* path) {
        GameObject* g = ui->findChild(path);
        EXPECT_NE(g, nullptr) << path;
        return g;
    }
    bool on(const char* path) { return part(path)->activeSelf(); }
    void run(double seconds) {
        // Adding a half rounds to the nearest whole frame, so a product a hair under a whole
        // number does not lose one. run(0.12) is 7.2 frames and runs 7; run(0.08) is 4.8 and runs
        // 5.
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) e.frame(1.0 / 60);
    }
    kits::CarController* car(Vec3 at) {
        GameObject* v = e.instantiate(engine::TemplateRef{"rally_1"}, at, engine::Quat{});
        EXPECT_NE(v, nullptr);
        return v ? v->getComponent<kits::CarController>() : nullptr;
    }
};

TEST_F(Controls, TemplateIsLaidOutOnTheCanvas) {
    withController();
    loadControls();
    std::vector<GameObject*> all;
    // A std::function rather than auto, because the lambda has to call itself by name to go down
    // the tree.
    std::function<void(GameObject*)> walk = [&](GameObject* g) {
        all.push_back(g);
        for (auto& c : g->children()) walk(c.get());
    };
    walk(ui);
    for (GameObject* g : all) {
        EXPECT_NE(g->getComponent<engine::RectTransform>(), nullptr) << g->path();
        if (g->getComponent<engine::Button>() || g->getComponent<kits::DriveButton>() ||
            g->getComponent<kits::SteeringWheel>()) {
            EXPECT_NE(g->getComponent<engine::Image>(), nullptr) << g->path();
        }
        if (auto* t = g->getComponent<engine::Text>()) {
            EXPECT_GT(t->fontSize, 0) << g->path();
        }
    }
    for (const char* p : {"Steer/CarSteering", "Steer/BikeSteering"})
        EXPECT_NE(part(p)->getComponent<engine::Image>(), nullptr) << p;
    EXPECT_EQ(MobileDriveButtons::agent.get(), mdb);
    // A link lost from the template would not show up as a crash: without its button the gas just
    // reads zero (see MissingButtonsReadZero), so the links are checked here.
    EXPECT_TRUE(mdb->gasButton && mdb->brakeButton && mdb->leftButton && mdb->rightButton && mdb->handbrakeButton &&
                mdb->NOSButton && mdb->steeringWheel && mdb->bikeSteering && mdb->gearButton);
}

TEST_F(Controls, FeedsEveryControllableCarAndNoOther) {
    withController();
    loadControls();
    kits::CarController* mine = car({0, 0.3f, 0});
    // The cars stand 10 apart so that they do not touch and each one's inputs come from the feed
    // alone.
    kits::CarController* ai = car({10, 0.3f, 0});
    ai->aiControlled = true;
    kits::CarController* locked = car({-10, 0.3f, 0});
    locked->canControl = false;
    e.frame(1.0 / 60);
    // The AI car and the locked car are in the list too. They are passed over when the inputs are
    // handed out, not when the list is built, so a change of either flag does not need a new list.
    EXPECT_EQ(mdb->carControllers.size(), 3u) << "cars that spawn later join the list";

    ScreenControls::hold(DriveControl::Gas, 1);
    ScreenControls::hold(DriveControl::Left, 1);
    ScreenControls::hold(DriveControl::Right, 1);
    ScreenControls::hold(DriveControl::Boost, 1);
    // A screen hold counts in full at once, unlike a key press, which ramps up; two frames are
    // enough for it to pass through the button to the car.
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    EXPECT_EQ(mine->throttleInput, 1.0f);
    EXPECT_EQ(mine->steerInput, 0.0f) << "both arrows cancel out";
    EXPECT_EQ(mine->boostInput, 2.5f);
    EXPECT_EQ(ai->throttleInput, 0.0f);
    EXPECT_EQ(locked->throttleInput, 0.0f);

    ScreenControls::release(DriveControl::Left);
    ScreenControls::release(DriveControl::Boost);
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    // The boost falls over several frames, so two frames after the release only a drop is certain.
    // The exact resting values are checked after a full second.
    EXPECT_LT(mine->boostInput, 2.5f);
    run(1);  // released buttons fall back to 0
    EXPECT_EQ(mine->steerInput, 1.0f);
    EXPECT_EQ(mine->boostInput, 1.0f) << "boost is 1 released";
    // Holds are kept statically and TearDown does not clear them, so a test that holds a control
    // releases it itself, or the next test would start with the pedal down.
    ScreenControls::reset();
}

TEST_F(Controls, HiddenPedalsReadZeroButTheFinishBrakeStillBrakes) {
    withController();
    loadControls();
    kits::CarController* mine = car({0, 0.3f, 0});
    ScreenControls::hold(DriveControl::Gas, 1);
    run(0.2);
    EXPECT_EQ(mine->throttleInput, 1.0f);
    part("Pedals")->SetActive(false);  // the level controller hides its play-time content
    run(0.1);
    EXPECT_EQ(mine->throttleInput, 0.0f);
    EXPECT_EQ(mine->brakeInput, 0.0f);
    // The button sits under the hidden Pedals, yet its flag must still get through: a full brake
    // on the very next frame, with no ramp, and none again one frame after the flag is cleared.
    mdb->brakeButton->pressing = true;  // the finish brake, pressed by script
    e.frame(1.0 / 60);
    EXPECT_EQ(mine->brakeInput, 1.0f);
    mdb->brakeButton->pressing = false;
    e.frame(1.0 / 60);
    EXPECT_EQ(mine->brakeInput, 0.0f);
    ScreenControls::reset();
}

TEST_F(Controls, MissingButtonsReadZero) {
    withController();
    GameObject* g = e.createObject("BareControls");
    // Added by hand instead of from the template, so none of the button links is filled in.
    auto* bare = g->addComponent<MobileDriveButtons>();
    kits::CarController* mine = car({0, 0.3f, 0});
    ScreenControls::hold(DriveControl::Gas, 1);
    run(0.2);
    EXPECT_EQ(bare->gasInput, 0.0f);
    EXPECT_EQ(mine->throttleInput, 0.0f);
    // Boost is the exception to reading zero: a missing button counts as a released one, and
    // boostFeed(0) is 1.
    EXPECT_EQ(mine->boostInput, 1.0f);
    ScreenControls::reset();
}

TEST_F(Controls, SchemeFromThePackageFlags) {
    // Schemes are numbered as in ChangeController: 0 the arrows, 1 tilt, 2 the wheel. The last
    // four columns say which steering parts stay active; with the wheel, class 3 gets the bike's
    // bars in place of the car's wheel.
    struct Row {
        bool accel, wheel;
        int carMode;
        int scheme;
        bool left, right, carWheel, bikeWheel;
    } rows[] = {
        {false, false, 1, 0, true, true, false, false},
        {true, false, 1, 1, false, false, false, false},
        {false, true, 1, 2, false, false, true, false},
        {true, true, 1, 2, false, false, true, false},  // both set: the wheel wins
        {false, true, 3, 2, false, false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.accel) + std::to_string(r.wheel) + " class " + std::to_string(r.carMode));
        // Each row needs its own engine, since the scheme is chosen once when the controls start
        // and the probe must begin with an empty record.
        engine::Engine local;
        engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
        auto* s = kits::VehicleSettings::get();
        s->controllerType = kits::ControllerType::Mobile;
        s->useAccelerometerForSteering = r.accel;
        s->useSteeringWheelForSteering = r.wheel;
        GameData::SetCarMode(r.carMode);
        auto* p = local.createObject("LevelController")->addComponent<ControlsProbe>();
        GameObject* c = local.instantiate(engine::TemplateRef{"InGameControls"});
        ASSERT_NE(c, nullptr);
        // Taken before the first frame, so that it is the arrow's place as laid out, before the
        // set-up moves anything.
        Vec3 leftAt = c->findChild("Steer/Left")->transform.position();
        local.frame(1.0 / 60);
        // The set-up also writes the flags back, so at most one stays on: with both set at the
        // start, the wheel's remains and the tilt's is cleared.
        EXPECT_EQ(s->useAccelerometerForSteering, r.scheme == 1);
        EXPECT_EQ(s->useSteeringWheelForSteering, r.scheme == 2);
        EXPECT_EQ(c->findChild("Steer/Left")->activeSelf(), r.left);
        EXPECT_EQ(c->findChild("Steer/Right")->activeSelf(), r.right);
        EXPECT_EQ(c->findChild("Steer/CarSteering")->activeSelf(), r.carWheel);
        EXPECT_EQ(c->findChild("Steer/BikeSteering")->activeSelf(), r.bikeWheel);
        EXPECT_EQ(p->layouts, (std::vector<int>{r.scheme}));
        if (r.scheme == 1) {
            // Tilt hides the arrows, and the handbrake moves into the free place of the left one.
            Vec3 hb = c->findChild("Pedals/Handbrake")->transform.position();
            EXPECT_NEAR(hb.x, leftAt.x, 1e-3f);
            EXPECT_NEAR(hb.y, leftAt.y, 1e-3f);
        }
    }
}

TEST_F(Controls, ChangeControllerSwitchesTheFlagsAndRelaysTheScreen) {
    withController();
    loadControls();
    struct Row {
        // The rows start with the wheel so that the first call is a real change from the arrows.
        // The indexes 7 and -1 lie outside the schemes and fall back to the arrows.
        int index;
        bool accel, wheel;
    } rows[] = {{2, false, true}, {1, true, false}, {0, false, false}, {7, false, false}, {-1, false, false}};
    for (const Row& r : rows) {
        // Cleared for each row, because a call that changes nothing, such as 7 after 0, must still
        // relay the layout exactly once.
        probe->layouts.clear();
        mdb->ChangeController(r.index);
        EXPECT_EQ(settings->useAccelerometerForSteering, r.accel) << r.index;
        EXPECT_EQ(settings->useSteeringWheelForSteering, r.wheel) << r.index;
        int want = r.wheel ? 2 : (r.accel ? 1 : 0);
        EXPECT_EQ(probe->layouts, (std::vector<int>{want})) << r.index;
    }
    // Back to the arrows: the brake returns to where it started.
    mdb->ChangeController(1);
    // Moved away by hand, so the check below cannot pass just because the brake never left its
    // place.
    mdb->brakeButton->transform().setPosition({5, 5, 0});
    mdb->ChangeController(0);
    EXPECT_EQ(mdb->brakeButton->transform().position(), mdb->orgBrakeButtonPos);
}

TEST_F(Controls, LeavingTiltPutsTheHandbrakeBackOffTheLeftArrow) {
    withController();
    loadControls();
    // Read while the arrows are in use, before tilt has moved the handbrake.
    const engine::Vec3 home = mdb->handbrakeButton->transform().position();
    // Both ways out of tilt are tried. The second round enters tilt again, so it would also show a
    // home position wrongly recorded while the handbrake was on the arrow.
    for (int other : {0, 2}) {
        mdb->ChangeController(1);
        EXPECT_EQ(mdb->handbrakeButton->transform().position(), mdb->leftButton->transform().position());
        mdb->ChangeController(other);
        EXPECT_EQ(mdb->handbrakeButton->transform().position(), home) << "scheme " << other;
    }
}

TEST_F(Controls, LayoutWaitsForTheLevelController) {
    loadControls();
    run(0.5);
    withController();
    // No frame has run since the controller appeared, so nothing can have reached it yet; the next
    // retry has to come within the following quarter of a second.
    EXPECT_TRUE(probe->layouts.empty());
    run(0.25);
    EXPECT_EQ(probe->layouts, (std::vector<int>{0}));
    run(1);
    EXPECT_EQ(probe->layouts.size(), 1u) << "no more retries once it was live";
}

TEST_F(Controls, NotMobileHidesTheControlsAndFeedsNothing) {
    withController();
    // Has to come before loadControls, because the controls are hidden and the component disabled
    // during its first frame.
    settings->controllerType = kits::ControllerType::Keyboard;
    loadControls();
    kits::CarController* mine = car({0, 0.3f, 0});
    for (const char* p : {"Pedals/Gas", "Pedals/Brake", "Pedals/Boost", "Pedals/Handbrake", "Steer/Left",
                          "Steer/Right", "Steer/CarSteering", "Steer/BikeSteering", "GearLever"})
        EXPECT_FALSE(on(p)) << p;
    // Disabling the component is what stops the feed, so the held gas below never reaches the car.
    EXPECT_FALSE(mdb->enabled);
    ScreenControls::hold(DriveControl::Gas, 1);
    run(0.2);
    EXPECT_EQ(mine->throttleInput, 0.0f);
    ScreenControls::reset();
}

TEST_F(Controls, TiltSteersCarsAndTheBikeCamera) {
    withController();
    auto* cam = e.createObject("BikeCam")->addComponent<kits::BikeCamera>();
    // The camera is linked on the level controller before the controls load, so it is there from
    // the first feed.
    probe->bikeCam = cam;
    settings->useAccelerometerForSteering = true;
    loadControls();
    kits::CarController* mine = car({0, 0.3f, 0});
    engine::Input::setAcceleration({0.2f, 0, -1});
    run(0.1);
    // The sideways reading times the sensitivity: 0.2 x 2.5 = 0.5. With no button or wheel in use,
    // the same value arrives as the car's steering and at the camera.
    EXPECT_NEAR(mdb->gyroInput, 0.5f, 1e-5f);
    EXPECT_NEAR(mine->steerInput, 0.5f, 1e-5f);
    EXPECT_NEAR(cam->steer, 0.5f, 1e-5f);
    // The device is still tilted here, so the reading has to be dropped because of the scheme and
    // not because the input went away.
    mdb->ChangeController(0);
    e.frame(1.0 / 60);
    EXPECT_EQ(mdb->gyroInput, 0.0f);
}

// The gear lever: presses from each stop, with the knob's moves and completions played out.
TEST_F(Controls, GearLeverTable) {
    struct Row {
        const char* presses;  // P, R, D in order
        const char* point;
        // 1 is drive, 0 park and -1 reverse.
        int gear;
        int parkChecks;
        int clicks;
        int leftPark;  // the parking count told to stop: the lever left park
    } rows[] = {
        {"D", "D", 1, 0, 1, 0},   // the stop it rests at: a click only
        {"P", "P", 0, 1, 1, 0},
        {"PP", "P", 0, 1, 2, 0},
        {"PD", "D", 1, 1, 2, 1},
        {"R", "R", -1, 0, 1, 0},
        {"RR", "R", -1, 0, 2, 0},
        {"RD", "D", 1, 0, 2, 0},
        {"RP", "P", 0, 2, 3, 0},  // R to P passes D: a second click, and the parking check twice
        {"PR", "R", -1, 1, 3, 1}, // P to R passes D with a second click
    };
    // One probe serves all the rows, which is why its two counters are set back to zero inside the
    // loop.
    withController();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.presses);
        loadControls();
        auto* gear = ui->findChild("GearLever")->getComponent<GearManager>();
        ASSERT_NE(gear, nullptr);
        // The gear is class-wide and still holds the last row's value, 0 or -1 after some of them,
        // so this also checks that a newly loaded lever puts it back in drive.
        EXPECT_EQ(GearManager::gearisIn, 1);
        EXPECT_EQ(gear->currentPoint, "D");
        probe->parkGear = 0;
        probe->leftPark = 0;
        // Clicks already in the scene are counted first and subtracted below, leaving those this
        // row made.
        int clicksBefore = 0;
        for (auto& g : e.roots()) clicksBefore += g->name == "ButtonClick";
        for (const char* c = r.presses; *c; ++c) {
            if (*c == 'P') gear->OnParkPadal();
            if (*c == 'R') gear->OnReverse();
            if (*c == 'D') gear->OnDrive();
            run(0.6);  // every move and completion has played out
        }
        EXPECT_EQ(gear->currentPoint, r.point);
        EXPECT_EQ(GearManager::gearisIn, r.gear);
        EXPECT_EQ(probe->parkGear, r.parkChecks);
        EXPECT_EQ(probe->leftPark, r.leftPark);
        int clicks = -clicksBefore;
        for (auto& g : e.roots()) clicks += g->name == "ButtonClick" && !g->isDestroying();
        EXPECT_EQ(clicks, r.clicks);
        GameObject* knob = ui->findChild("GearLever/Knob");
        GameObject* stop = ui->findChild((std::string("GearLever/Point") + r.point).c_str());
        // The knob and the stops are both children of GearLever, so their local heights can be
        // compared directly.
        EXPECT_NEAR(knob->transform.localPosition.y, stop->transform.localPosition.y, 1e-3f);
        e.destroy(ui);
        // An old click counted at the start of the next row but gone by its end would make that
        // row's count one too low.
        run(2.1);  // the click sounds remove themselves
    }
}

TEST_F(Controls, LevelOneStartsInPark) {
    withController();
    GameData::SetLevel(1);
    loadControls();
    // Time for the knob to travel from its stop at D, and for the completion that makes the
    // parking check.
    run(0.5);
    auto* gear = ui->findChild("GearLever")->getComponent<GearManager>();
    EXPECT_EQ(gear->currentPoint, "P");
    EXPECT_EQ(GearManager::gearisIn, 0);
    EXPECT_EQ(probe->parkGear, 1);
}

}  // namespace

// Keys press the arrows and pedals all-or-nothing; the shipped buttons ramp in and out, so a
// 0.12 s tap steers gently and a hold reaches full lock in about 0.3 s.
TEST_F(Controls, KeysRampTheArrowsAndPedalsInAndOut) {
    withController();
    loadControls();
    struct Case {
        const char* key;
        const char* button;
        double rise, fall;  // seconds to full and back to nothing
    };
    // Left is released before right is pressed, and gas before brake, so each button is measured
    // on its own.
    for (Case c : {Case{"left", "Steer/Left", 0.3, 0.15}, Case{"right", "Steer/Right", 0.3, 0.15},
                   Case{"up", "Pedals/Gas", 0.2, 0.2}, Case{"down", "Pedals/Brake", 0.25, 0.15}}) {
        SCOPED_TRACE(c.key);
        auto* b = part(c.button)->getComponent<kits::DriveButton>();
        ASSERT_NE(b, nullptr);
        engine::Input::queueKeyDown(c.key);
        // Seven frames, about 0.117 s. An arrow with a 0.3 s rise should be near 0.4, and the
        // bounds below allow 0.28 to 0.48.
        run(0.12);
        EXPECT_GT(b->input, 0.12 / c.rise - 0.12);
        EXPECT_LT(b->input, 0.12 / c.rise + 0.08) << "a tap is not a full press";
        // Stops short of the full rise and then steps past it. For an arrow that is 15 frames in
        // total, 0.25 s, still below 1, and 5 more make 0.33 s, which must be exactly 1.
        run(c.rise - 0.12 - 0.04);
        EXPECT_LT(b->input, 1.0f);
        run(0.08);
        EXPECT_FLOAT_EQ(b->input, 1.0f);
        engine::Input::queueKeyUp(c.key);
        // The same bracket for the fall: with 0.15 s, 7 frames leave something of the press, and
        // after 12 frames, 0.2 s, nothing may remain.
        run(c.fall - 0.04);
        EXPECT_GT(b->input, 0.0f);
        run(0.08);
        EXPECT_FLOAT_EQ(b->input, 0.0f);
    }
}
