// The level props with real physics and the real vehicle templates: pickups taken once, obstacle
// and wheel crashes, save points, fall zones, the finish line on every entry, trigger buttons with
// their sounds and animated gate, movers sent off by their trigger, motorbike camera triggers,
// parking volumes by collider name, self-removing resources, and the development aids.
// A probe stands in for the level controller and records what the props ask of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"
#include "engine/scene_io/scene_io.h"
#include "engine/time/time.h"
#include "engine/ui/graphic.h"
#include "tests/game/level_controller_probe.h"
#include "game/play/button_controller.h"
#include "game/play/coin_handler.h"
#include "game/play/controller.h"
#include "game/play/destroy_in_sec.h"
#include "game/play/direction_handler.h"
#include "game/play/dollar_handler.h"
#include "game/play/fall_handler.h"
#include "game/play/gear_manager.h"
#include "game/play/hit_detector.h"
#include "game/play/instantiate.h"
#include "game/play/level_faild.h"
#include "game/play/levelcomplet.h"
#include "game/play/on_finished.h"
#include "game/play/parking_controller.h"
#include "game/play/path_camera.h"
#include "game/play/play_links.h"
#include "game/play/player_collision.h"
#include "game/play/score.h"
#include "game/play/simple_ai.h"
#include "game/play/trigger_handler.h"
#include "game/play/trigger_move_ai.h"
#include "game/progress/game_data.h"
#include "kits/motorbike/bike_camera.h"
#include "kits/motorbike/bike_rider.h"

namespace worldprops {

// Records the level controller operations the props call.
using PropsProbe = testgame::LevelControllerProbe;

}  // namespace worldprops

namespace {

using engine::GameObject;
using engine::Vec3;
using game::GameData;
using worldprops::PropsProbe;

// Each test gets its own engine, with a probe in place of the level controller and a ground slab.
// The progress values, the gear and the level-complete flag are static and outlive a test, so
// SetUp and TearDown put them back to known values; a new test that changes other static state
// must do the same.
struct Props : ::testing::Test {
    engine::Engine e;
    std::string oldRoot = engine::SceneIO::assetRoot();
    PropsProbe* probe = nullptr;

    void SetUp() override {
        engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
        // The engine's object owns the probe. This pointer is good only as long as that object
        // lives.
        probe = e.createObject("LevelController")->addComponent<PropsProbe>();
        // With 3 stars and 100 coins to begin with, one star gives 4 and one coin gives 110, which
        // are the totals the pickup tests expect.
        GameData::starCollected = 3;
        GameData::SetCoins(100);
        GameData::SetCanSavePlayerTo("false");
        GameObject* ground = e.createObject("Ground");
        // The slab is 1 m thick and centred at y -0.5, so its top is at y 0 and its underside at y
        // -1. Heights in the tests are measured from that top.
        ground->transform.localPosition = {0, -0.5f, 0};
        ground->addComponent<engine::BoxCollider>()->size = {400, 1, 400};
    }
    void TearDown() override {
        engine::SceneIO::setAssetRoot(oldRoot);
        // The gear lever test leaves this at 0, and without the reset that value would carry over
        // into the next test.
        game::GearManager::gearisIn = 1;
        game::Levelcomplet::levelComplet = false;
    }
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole
        // number does not lose one: run(0.1) is 6 frames and run(0.3) is 18.
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) e.frame(1.0 / 60);
    }
    GameObject* vehicle(const char* name, Vec3 at) {
        GameObject* v = e.instantiate(engine::TemplateRef{name}, at, engine::Quat{});
        // ASSERT_NE cannot be used in a function that returns a value. A missing template is
        // therefore recorded as a failure here, and the null pointer still goes back to the
        // caller.
        EXPECT_NE(v, nullptr) << name;
        return v;
    }
    // Builds a volume that reports overlaps without blocking. The size is the full extent, so a
    // depth of 3 at z 30 covers z 28.5 to 31.5. A null tag leaves the object's default tag alone.
    GameObject* trigger(const char* name, Vec3 at, Vec3 size, const char* tag = nullptr) {
        GameObject* g = e.createObject(name);
        g->transform.localPosition = at;
        if (tag) g->tag = tag;
        auto* b = g->addComponent<engine::BoxCollider>();
        b->size = size;
        b->isTrigger = true;
        return g;
    }
    // Unlike trigger(), this box blocks, so a vehicle has to be driven into it with a velocity.
    // The tag is required because it decides how the vehicle's collision script reacts.
    GameObject* solid(const char* name, Vec3 at, Vec3 size, const char* tag) {
        GameObject* g = e.createObject(name);
        g->transform.localPosition = at;
        g->tag = tag;
        g->addComponent<engine::BoxCollider>()->size = size;
        return g;
    }
    int rootsNamed(const std::string& n) const {
        int c = 0;
        // An object marked for destruction can still be in the root list, so it is left out of the
        // count. Objects that are children of another are not seen here.
        for (auto& r : e.roots())
            if (r->name == n && !r->isDestroying()) ++c;
        return c;
    }
    // A bare collider with a given name, for the contact scripts' name rules.
    engine::BoxCollider* namedCollider(const char* name, const char* tag = "Untagged") {
        // The collider stays where it is created, because it serves as the argument of a direct
        // handler call and not as something to run into.
        GameObject* g = e.createObject(name);
        g->tag = tag;
        return g->addComponent<engine::BoxCollider>();
    }
};

TEST_F(Props, StarAndCoinAreTakenOnceByTheBody) {
    // A Ref turns false once its object is destroyed, which lets the test ask about the star after
    // it is taken. A plain pointer would be left dangling.
    engine::Ref<GameObject> star = trigger("Star", {0, 1, 20}, {2, 2, 2});
    star->addComponent<game::CoinHandler>();
    engine::Ref<GameObject> coin = trigger("Coin", {0, 1, 30}, {2, 2, 2});
    coin->addComponent<game::DollarHandler>();
    GameObject* car = vehicle("rally_1", {0, 0.3f, 0});
    run(0.5);
    // Through the star and the coin: the car's park colliders overlap too, only "colBody" counts.
    car->transform.setPosition({0, 0.3f, 20});
    // Setting the position does not itself raise a contact. The frames after it let physics find
    // the overlap and call the trigger handlers.
    run(0.2);
    car->transform.setPosition({0, 0.3f, 30});
    run(0.2);
    EXPECT_EQ(GameData::starCollected, 4);
    EXPECT_EQ(GameData::GetCoins(), 110);
    EXPECT_FALSE(star);
    EXPECT_FALSE(coin);
    EXPECT_EQ(rootsNamed("StarSound"), 1);
    EXPECT_EQ(rootsNamed("CoinSound"), 1);
}

// No frame runs between the two rounds, so both components are still there for the second contact.
// They have to refuse it themselves and cannot count on having been removed.
TEST_F(Props, TwoContactsInOneStepPayOnce) {
    auto* star = e.createObject("Star")->addComponent<game::CoinHandler>();
    auto* coin = e.createObject("Coin")->addComponent<game::DollarHandler>();
    auto* body = namedCollider("colBody", "Player");
    for (int i = 0; i < 2; ++i) {
        star->OnTriggerEnter(*body);
        coin->OnTriggerEnter(*body);
    }
    EXPECT_EQ(GameData::starCollected, 4);
    EXPECT_EQ(GameData::GetCoins(), 110);
}

// The same colliders are offered to four scripts. A name that merely begins with "colBody" is
// refused by the star and the coin but accepted by the direction sign and the move trigger.
// Tightening or loosening one script's match must not change the others.
TEST_F(Props, NameRules) {
    auto* star = e.createObject("Star")->addComponent<game::CoinHandler>();
    auto* coin = e.createObject("Coin")->addComponent<game::DollarHandler>();
    auto* sign = e.createObject("Sign")->addComponent<game::DirectionHandler>();
    sign->directionNo = 1;
    GameObject* mover = e.createObject("Mover");
    auto* ai = mover->addComponent<game::SimpleAI>();
    mover->addComponent<engine::NavMeshAgent>();
    GameObject* target = e.createObject("Target");
    target->transform.localPosition = {10, 0, 0};
    ai->destination = target;
    auto* move = e.createObject("MoveTrigger")->addComponent<game::TriggerMoveAI>();
    // The empty second entry checks that a list with a gap still sends off the movers it does
    // hold.
    move->objToMove = {engine::Ref<GameObject>(mover), engine::Ref<GameObject>(nullptr)};
    e.frame(1.0 / 60);

    auto* near = namedCollider("colBody_rear");
    star->OnTriggerEnter(*near);
    coin->OnTriggerEnter(*near);
    sign->OnTriggerEnter(*near);
    move->OnTriggerEnter(*near);
    EXPECT_FALSE(star->isCollected);
    EXPECT_FALSE(coin->isCollected);
    // The probe writes down the operation followed by its argument, so this matches only a call
    // made with directionNo 1.
    EXPECT_EQ(probe->count("ShowDirection 1"), 1);
    EXPECT_TRUE(mover->getComponent<engine::NavMeshAgent>()->hasPath);
    EXPECT_EQ(mover->getComponent<engine::NavMeshAgent>()->destination, (Vec3{10, 0, 0}));

    auto* other = namedCollider("Wheel");
    sign->OnTriggerEnter(*other);
    // The count is a running total: staying at 1 means that the "Wheel" collider added no call.
    EXPECT_EQ(probe->count("ShowDirection 1"), 1);
}

TEST_F(Props, VehicleHittingAnObstacleRemovesItAndCrashes) {
    GameObject* block = solid("Block", {0, 0.8f, 15}, {3, 1.6f, 1}, "Obstacle");
    GameObject* car = vehicle("rally_1", {0, 0.3f, 0});
    // The vehicle is put in slightly above the ground, and this half second lets it settle before
    // it is given speed.
    run(0.5);
    // The near face of the block is at z 14.5. At 12 m/s that is about 1.2 s away even for the
    // car's origin, so the 2 s run leaves time for the hit and for some loss of speed.
    car->getComponent<engine::Rigidbody>()->velocity = {0, 0, 12};
    run(2);
    // The obstacle is switched off and not destroyed, which is why the plain pointer can still be
    // read.
    EXPECT_FALSE(block->activeSelf());
    EXPECT_EQ(probe->count("LevelFailedByCrash"), 1);
}

TEST_F(Props, HitDetectorCrashesAndLeavesTheObstacle) {
    GameObject* block = solid("Block", {0, 0.8f, 15}, {3, 1.6f, 1}, "Obstacle");
    GameObject* car = vehicle("rally_1", {0, 0.3f, 0});
    // The two scripts differ in what they do to the obstacle. With PlayerCollision still on the
    // car, the block would be switched off and the check that it stays active would fail.
    e.destroy(car->getComponent<game::PlayerCollision>());
    car->addComponent<game::HitDetector>();
    run(0.5);
    car->getComponent<engine::Rigidbody>()->velocity = {0, 0, 12};
    run(2);
    EXPECT_TRUE(block->activeSelf());
    // The block stays in the way and can be touched again, so more than one report is accepted
    // here.
    EXPECT_GE(probe->count("LevelFailedByCrash"), 1);
}

TEST_F(Props, WheelThrowsARiderlessVehicleBackAndCrashesLater) {
    solid("Tyre", {0, 0.8f, 12}, {3, 1.6f, 1}, "Wheel");
    GameObject* car = vehicle("rally_1", {0, 0.3f, 0});
    run(0.5);
    auto* rb = car->getComponent<engine::Rigidbody>();
    rb->velocity = {0, 0, 10};
    // Remembering the log total limits the later search to lines written from here on, leaving out
    // whatever loading the vehicle logged.
    std::size_t mark = engine::Log::total();
    float minVz = 1e9f;
    for (int i = 0; i < 90; ++i) {
        e.frame(1.0 / 60);
        // The lowest speed is kept frame by frame because the throw fades afterwards; a single
        // reading at the end could miss it.
        minVz = std::min(minVz, rb->velocity.z);
    }
    EXPECT_GE(probe->count("LevelFailedByCrashDelay"), 1);
    EXPECT_EQ(probe->count("LevelFailedByCrash"), 0);
    bool logged = false;
    // The three l's in "Colllider" are part of the logged text. The search is for the exact
    // characters, so the spelling has to agree with the script that writes it.
    for (auto& l : engine::Log::since(mark)) logged |= l.find("Wheel Colllider") != std::string::npos;
    EXPECT_TRUE(logged);
    // The car arrives at no more than about 10 m/s. A speed below -10 is therefore more than a
    // bounce that hands back the same speed, and shows that the script pushed it.
    EXPECT_LT(minVz, -10.0f) << "thrown backwards";
}

TEST_F(Props, WheelThrowsTheRiderOffABike) {
    solid("Tyre", {0, 0.8f, 12}, {3, 1.6f, 1}, "Wheel");
    GameObject* bike = vehicle("bike_1", {0, 0.3f, 0});
    auto* pc = bike->getComponent<game::PlayerCollision>();
    // The link to the rider is what separates this case from the car's. It must be set before it
    // is followed on the next line, so a missing one ends the test here.
    ASSERT_TRUE(pc->bikeAnim);
    kits::BikeRider* rider = pc->bikeAnim.get();
    run(0.5);
    bike->getComponent<engine::Rigidbody>()->velocity = {0, 0, 8};
    std::size_t mark = engine::Log::total();
    run(2);
    EXPECT_TRUE(rider->crashed);
    EXPECT_EQ(probe->count("LevelFailedByCrashDelay"), 1);
    // The riderless branch writes this line. Its absence shows that the bike took the other branch
    // and threw its rider instead.
    for (auto& l : engine::Log::since(mark)) EXPECT_EQ(l.find("Wheel Colllider"), std::string::npos);
}

TEST_F(Props, SavePointIsTakenOnce) {
    GameObject* point = trigger("SavePoint", {3, 0.3f, 20}, {6, 3, 2}, "SavePoint");
    point->transform.localRotation = engine::Quat::euler(0, 30, 0);
    GameObject* car = vehicle("rally_1", {0, 0.3f, 0});
    run(0.3);
    car->transform.setPosition({3, 0.3f, 20});
    run(0.2);
    EXPECT_TRUE(GameData::canSavePlayer());
    EXPECT_EQ(GameData::savedposition, (Vec3{3, 0.3f, 20}));
    EXPECT_FALSE(point->activeSelf());
    EXPECT_EQ(rootsNamed("PickUp"), 1);
    // Switched off, it counts no more.
    point->transform.localPosition = {0, 0.3f, 40};
    // The first save left this flag set. It is cleared so that a second save at the moved point
    // would show.
    GameData::SetCanSavePlayerTo("false");
    car->transform.setPosition({0, 0.3f, 40});
    run(0.2);
    EXPECT_FALSE(GameData::canSavePlayer());
    EXPECT_EQ(rootsNamed("PickUp"), 1);
}

TEST_F(Props, FallZoneTakesThePlayerOnce) {
    // The zone is 4 m high around y -8, so it spans y -10 to -6. The vehicle is later placed at y
    // -5, under the ground slab and just above the zone, and has about 1 m to fall.
    GameObject* zone = trigger("FallZone", {0, -8, 0}, {100, 4, 100});
    zone->addComponent<game::fallHandler>();
    auto* zoneScript = zone->getComponent<game::fallHandler>();
    auto* rock = namedCollider("Rock");
    // A collider with neither the player's name nor tag must leave the zone switched on, or the
    // zone would be used up before the vehicle reaches it.
    zoneScript->OnTriggerEnter(*rock);
    EXPECT_TRUE(zone->activeSelf());
    EXPECT_EQ(probe->count("LevelFailedByCrash"), 0);
    // The real vehicle, below the ground, falls into it.
    vehicle("rally_1", {0, -5, 0});
    run(1.5);
    EXPECT_FALSE(zone->activeSelf());
    // A vehicle has several colliders that can enter together. The zone switches itself off at the
    // first one that counts, which keeps the crash to one report.
    EXPECT_EQ(probe->count("LevelFailedByCrash"), 1);
}

TEST_F(Props, FinishReactsToEveryEntryOfThePlayer) {
    GameObject* finish = trigger("Finish", {0, 1.5f, 30}, {10, 3, 3});
    finish->addComponent<game::OnFinished>();
    GameObject* car = vehicle("rally_1", {0, 0.3f, 0});
    run(0.3);
    // The car has to leave between visits, since an enter event comes from a new overlap and not
    // from staying inside. Two round trips give two reports, so the finish line is not used up
    // like a pickup.
    for (int i = 0; i < 2; ++i) {
        car->transform.setPosition({0, 0.3f, 30});
        run(0.2);
        car->transform.setPosition({0, 0.3f, 0});
        run(0.2);
    }
    EXPECT_EQ(probe->count("OnFinished"), 2);
    auto* rock = namedCollider("Rock");
    finish->getComponent<game::OnFinished>()->OnTriggerEnter(*rock);
    EXPECT_EQ(probe->count("OnFinished"), 2);
}

TEST_F(Props, TriggerButtonAnimatesItsGateAndKeepsOnlyTheLatestSound) {
    GameObject* gate = e.createObject("Gate");
    auto* anim = gate->addComponent<engine::Animator>();
    gate->addComponent<game::Controller>();
    GameObject* pad = trigger("Pad", {0, 0.85f, 20}, {3, 1.5f, 3});
    auto* button = pad->addComponent<game::ButtonController>();
    button->messageTo = gate;
    GameObject* car = vehicle("rally_1", {0, 0.3f, 0});
    run(0.3);
    car->transform.setPosition({0, 0.3f, 20});
    // The stay handler is called again and again during these 30 frames. The isStay flag marks the
    // stay as already taken, so the sound and the animation start once.
    run(0.5);
    EXPECT_TRUE(button->isStay);
    EXPECT_EQ(anim->GetInteger("Index"), 1);
    EXPECT_EQ(rootsNamed("ButtonIn"), 1) << "once per stay";
    car->transform.setPosition({0, 0.3f, 0});
    run(0.2);
    EXPECT_FALSE(button->isStay);
    EXPECT_EQ(anim->GetInteger("Index"), 0);
    // Leaving replaces the entry sound straight away. It is gone after 12 frames and does not wait
    // out its own lifetime.
    EXPECT_EQ(rootsNamed("ButtonIn"), 0);
    EXPECT_EQ(rootsNamed("ButtonOut"), 1);
    ASSERT_TRUE(button->soundObj);
    EXPECT_EQ(button->soundObj->name, "ButtonOut");
}

TEST_F(Props, MoverLeavesWhenItsTriggerIsPassed) {
    GameObject* mover = solid("Mover", {0, 0, 40}, {3, 1.5f, 1.5f}, "Obstacle");
    auto* agent = mover->addComponent<engine::NavMeshAgent>();
    // The target is 12 m to the side at the same z, which takes 1.2 s at this speed. The 3 s run
    // leaves room for speeding up and slowing down.
    agent->speed = 10;
    auto* ai = mover->addComponent<game::SimpleAI>();
    GameObject* target = e.createObject("Target");
    target->transform.localPosition = {12, 0, 40};
    ai->destination = target;
    GameObject* t = trigger("MoveTrigger", {0, 1.5f, 10}, {10, 3, 2});
    t->addComponent<game::TriggerMoveAI>()->objToMove = {engine::Ref<GameObject>(mover)};
    GameObject* car = vehicle("rally_1", {0, 0.3f, 0});
    run(0.3);
    // Having a destination is not enough to set the mover going; it waits until the trigger calls
    // it.
    EXPECT_FALSE(agent->hasPath);
    car->transform.setPosition({0, 0.3f, 10});
    run(3);
    EXPECT_NEAR(mover->transform.position().x, 12.0f, 0.1f);
    EXPECT_NEAR(mover->transform.position().z, 40.0f, 0.1f);
}

TEST_F(Props, BikeCameraTriggerOnlyWhileTheBikeCameraIsActive) {
    GameObject* camObj = e.createObject("BikeCam");
    auto* cam = camObj->addComponent<kits::BikeCamera>();
    // The handler finds the camera through the level controller, so the link on the probe has to
    // be set before any contact.
    probe->bikeCam = cam;
    auto* handler = e.createObject("CamTrigger")->addComponent<game::TriggerHandler>();
    handler->msg = "CloseView";
    auto* body = namedCollider("colBody", "Player");
    auto* rock = namedCollider("Rock");
    handler->OnTriggerEnter(*rock);
    EXPECT_EQ(cam->view, kits::BikeView::Normal);
    camObj->SetActive(false);
    handler->OnTriggerEnter(*body);
    EXPECT_EQ(cam->view, kits::BikeView::Normal);
    camObj->SetActive(true);
    handler->OnTriggerEnter(*body);
    EXPECT_EQ(cam->view, kits::BikeView::Close);
    // No camera at all, or no controller: nothing happens.
    probe->bikeCam = nullptr;
    // The message is changed because the view is already Close. Sending "CloseView" again would
    // look the same whether or not the camera was reached.
    handler->msg = "TopView";
    handler->OnTriggerEnter(*body);
    EXPECT_EQ(cam->view, kits::BikeView::Close);
}

TEST_F(Props, ParkingVolumesReportTheirWatchedCollider) {
    GameObject* bay = trigger("BayFront", {0, 1.2f, 20}, {2.6f, 2.4f, 3});
    auto* pc = bay->addComponent<game::ParkingController>();
    pc->message = "Front";
    pc->colliderName = "ParkFront";
    GameObject* car = vehicle("rally_1", {0, 0.3f, 0});
    run(0.3);
    // The bay covers z 18.5 to 21.5. The car's origin stops at 19 so that its front collider,
    // ahead of the origin, lies inside.
    car->transform.setPosition({0, 0.3f, 19});
    run(0.1);
    // The 6 frames would allow about as many reports. Asking for at least 3 leaves room for the
    // step in which the overlap is first found.
    EXPECT_GE(probe->count("OnPark Front"), 3) << "reported every step while inside";
    long before = probe->count("OnPark Front");
    for (auto& c : probe->calls) EXPECT_EQ(c.find("OnNotPark"), std::string::npos);
    car->transform.setPosition({0, 0.3f, 0});
    run(0.1);
    EXPECT_EQ(probe->count("OnNotPark Front"), 1);
    EXPECT_EQ(probe->count("OnPark Front"), before + 0) << "no reports once outside";
    // Another collider of the car (its body) entering and leaving changes nothing.
    pc->colliderName = "ParkMiddle";
    // The handlers are called directly with a name that no longer matches, so neither a park nor a
    // leave report may follow.
    auto* other = namedCollider("ParkFront");
    pc->OnTriggerStay(*other);
    pc->OnTriggerExit(*other);
    EXPECT_EQ(probe->count("OnPark Front"), before);
}

TEST_F(Props, ResourcesRemoveThemselvesAfterTwoSeconds) {
    engine::Ref<GameObject> s = e.instantiate(engine::TemplateRef{"CoinSound"});
    ASSERT_TRUE(s);
    ASSERT_NE(s->getComponent<game::DestroyInSec>(), nullptr);
    // The two checks fall at 1.9 s and 2.1 s, close on either side of the two-second lifetime.
    run(1.9);
    EXPECT_TRUE(s);
    run(0.2);
    EXPECT_FALSE(s);
}

TEST_F(Props, PathCameraStartsTheGameAndGoes) {
    engine::Ref<GameObject> g = e.createObject("PathCamera");
    g->addComponent<game::PathCamera>();
    // Two frames are allowed for the camera to start the game and for its object to be removed.
    // The Ref then reads false.
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    EXPECT_EQ(probe->count("StartGame"), 1);
    EXPECT_FALSE(g);
}

TEST_F(Props, MissingControllerIsALogLineNotACrash) {
    probe->gameObject()->SetActive(false);
    // The object is really gone after the next frame, so the probe pointer must not be used in the
    // rest of this test.
    e.destroy(probe->gameObject());
    e.frame(1.0 / 60);
    auto* finish = e.createObject("Finish")->addComponent<game::OnFinished>();
    auto* body = namedCollider("colBody", "Player");
    std::size_t mark = engine::Log::total();
    auto logged = [&](const std::string& part) {
        for (auto& l : engine::Log::since(mark))
            if (l.find(part) != std::string::npos) return true;
        return false;
    };
    finish->OnTriggerEnter(*body);
    EXPECT_TRUE(logged("no level controller"));
    // A pad with no gate to animate still takes the stay and plays its sound.
    auto* button = e.createObject("Pad")->addComponent<game::ButtonController>();
    // The missing gate is logged, but the stay is still recorded and the sound still made, so a
    // pad does not depend on having something to animate.
    button->OnTriggerStay(*body);
    EXPECT_TRUE(logged("ButtonController: Pad has no object to animate"));
    EXPECT_TRUE(button->isStay);
    ASSERT_TRUE(button->soundObj);
    EXPECT_EQ(button->soundObj->name, "ButtonIn");
    // A mover with neither agent nor destination says so and stays put.
    auto* ai = e.createObject("Mover")->addComponent<game::SimpleAI>();
    ai->MoveNow();
    EXPECT_TRUE(logged("SimpleAI: Mover has no navigation agent"));
    // MoveNow must not add an agent on its own to make up for the missing one.
    EXPECT_EQ(ai->gameObject()->getComponent<engine::NavMeshAgent>(), nullptr);
}

// Level data with odd values is reported with the object's path and plays on.
TEST_F(Props, OddLevelDataIsReported) {
    // Each object carries one fault: a route with a single point, an unknown bay part, a mover
    // without an agent, a reference to an object that does not exist, a camera trigger without a
    // message and a lever without a knob. The scene must still load.
    const char* scene = R"({"scene": "Odd", "objects": [
      {"name": "LevelX", "components": [{"type": "LevelRoute", "fields": {"waypoints": [[0, 0, 0]]}}],
       "children": [
        {"name": "Bay", "components": [{"type": "ParkingController", "fields": {"message": "Side"}}]},
        {"name": "Mover", "components": [{"type": "SimpleAI"}]},
        {"name": "Trigger", "components": [{"type": "TriggerMoveAI", "fields": {"objToMove": ["@LevelX/Nowhere"]}}]},
        {"name": "Cam", "components": [{"type": "TriggerHandler"}]},
        {"name": "Lever", "components": [{"type": "GearManager"}]}]}]})";
    GameData::SetLevel(3);  // not level 1: the lever does not shift by itself
    // The mark is taken before loading because some reports can be written while the scene is
    // being read.
    std::size_t mark = engine::Log::total();
    ASSERT_TRUE(engine::SceneIO::loadSceneText(e, scene, "scenes/Odd.json"));
    e.frame(1.0 / 60);
    e.frame(1.0 / 60);
    auto logged = [&](const std::string& part) {
        for (auto& l : engine::Log::since(mark))
            if (l.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(logged("LevelRoute: LevelX: a route needs at least two waypoints, found 1"));
    EXPECT_TRUE(logged("ParkingController: LevelX/Bay has the bay part \"Side\""));
    EXPECT_TRUE(logged("@LevelX/Nowhere"));
    GameObject* mover = e.find("LevelX/Mover");
    ASSERT_NE(mover, nullptr);
    // The call goes by method name, so it also depends on MoveNow being registered under that
    // name.
    mover->SendMessage("MoveNow");
    EXPECT_TRUE(logged("SimpleAI: LevelX/Mover has no navigation agent"));
    auto* body = namedCollider("colBody", "Player");
    // The only entry of this trigger's list could not be resolved. A contact must pass without
    // following it.
    e.find("LevelX/Trigger")->getComponent<game::TriggerMoveAI>()->OnTriggerEnter(*body);
    auto* cam = e.createObject("BikeCam")->addComponent<kits::BikeCamera>();
    // With a camera in place, the missing operation name is the one thing left for the handler to
    // complain about.
    probe->bikeCam = cam;
    e.find("LevelX/Cam")->getComponent<game::TriggerHandler>()->OnTriggerEnter(*body);
    EXPECT_TRUE(logged("TriggerHandler: LevelX/Cam names no camera operation"));
    // A lever without its knob still changes gear.
    auto* lever = e.find("LevelX/Lever")->getComponent<game::GearManager>();
    lever->OnParkPadal();
    EXPECT_TRUE(logged("GearManager: LevelX/Lever has no knob"));
    EXPECT_EQ(lever->currentPoint, "P");
    // Park is gear 0 here. The value is static, which is why TearDown sets it back to 1.
    EXPECT_EQ(game::GearManager::gearisIn, 0);
    EXPECT_EQ(probe->count("OnParkGear"), 1);
}

TEST_F(Props, DevelopmentAidsToggleOnTheirKeys) {
    GameObject* ui = e.createObject("CompleteUi");
    ui->SetActive(false);
    auto* lc = e.createObject("Aid")->addComponent<game::Levelcomplet>();
    lc->CompletMenuUi = ui;
    game::Levelcomplet::levelComplet = false;
    GameObject* text = e.createObject("ScoreText");
    text->addComponent<engine::Text>();
    auto* score = text->addComponent<game::Score>();
    score->fullscore = "12";
    score->fullscore2 = "Score 5700";
    e.frame(1.0 / 60);
    // Both taps are queued before one frame, so each script has to pick out its own key from the
    // same input.
    engine::Input::queueKeyTap("c");
    engine::Input::queueKeyTap("s");
    e.frame(1.0 / 60);
    EXPECT_TRUE(ui->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(text->getComponent<engine::Text>()->text, "Score 5700");
    // A frame without input separates the two taps of the same key, so the second counts as a new
    // press.
    e.frame(1.0 / 60);
    engine::Input::queueKeyTap("c");
    e.frame(1.0 / 60);
    EXPECT_FALSE(ui->activeSelf());
    // The second tap arrives while the time scale is 0, so the toggle must work in a paused game.
    // It also brings the shared time scale back to 1.
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);

    auto* row = e.createObject("Row")->addComponent<game::instantiate>();
    row->original = engine::TemplateRef{"CoinSound"};
    e.frame(1.0 / 60);
    std::vector<float> xs;
    for (auto& r : e.roots())
        if (r->name == "CoinSound") xs.push_back(r->transform.position().x);
    // Ten copies stand 2 m apart from x 0 to 18. The comparison covers their order in the root
    // list too, and exact equality works because small whole numbers have exact float values.
    EXPECT_EQ(xs, (std::vector<float>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18}));
}

}  // namespace
