// The vehicle templates: every one of rally_1..20, retro_1..5 and bike_1..9 loads, carries the
// named colliders the levels look for, settles on its wheels and drives; handling rises with the
// price; templates with bad values are reported by name and still drive.
#include <gtest/gtest.h>

#include <cmath>

#include "kit_fixtures.h"
#include "engine/scene_io/scene_io.h"
#include "kits/motorbike/bike_controller.h"

using namespace engine;
using namespace kits;
using namespace kitstest;

namespace {

// Loads vehicle templates by name into a fresh Engine, drives them through their controllers'
// inputs and checks where they end up, how fast, and what was logged. The asset root and the
// template cache are shared by the whole process, so each test holds an AssetRoot, made before its
// first instantiate, that points them at the right folder. Price chains compare speeds measured by
// speedAfter; the bad templates come from the tests' own asset folder.
struct AssetRoot {
    explicit AssetRoot(const std::string& dir) : old(SceneIO::assetRoot()) {
        SceneIO::setAssetRoot(dir);
        SceneIO::clearTemplateCache();
    }
    // Runs on the early return of a failed ASSERT too, so the next test starts from the old root
    // with no templates cached from this one.
    ~AssetRoot() {
        SceneIO::setAssetRoot(old);
        SceneIO::clearTemplateCache();
    }
    std::string old;
};

// Load problems other than the game's own script (PlayerCollision) before the game is linked.
std::vector<std::string> realProblems() {
    std::vector<std::string> out;
    bool gameLinked = Registry::find("PlayerCollision") != nullptr;
    for (const std::string& l : SceneIO::lastReport())
        if (gameLinked || l.find("PlayerCollision") == std::string::npos) out.push_back(l);
    return out;
}

// Speed after `seconds` of full gas from a standstill, and whether it stayed upright.
float speedAfter(const std::string& name, float seconds, bool& upright) {
    Engine e;
    flatGround(e, 1000);
    GameObject* v = e.instantiate(TemplateRef{name}, Vec3{0, 0.05f, 0}, Quat{});
    // upright is left as the caller set it; HandlingRisesWithPrice passes false, so a template
    // that fails to load fails there.
    if (!v) return -1;
    if (auto* b = v->getComponent<BikeController>()) b->readControls = false;
    runSeconds(e, 1);
    if (auto* c = v->getComponent<CarController>()) c->throttleInput = 1;
    if (auto* b = v->getComponent<BikeController>()) b->throttleInput = 1;
    runSeconds(e, seconds);
    // up().y is the cosine of the tilt, so 0.8 allows about 37 degrees.
    upright = v->transform.up().y > 0.8f;
    if (auto* b = v->getComponent<BikeController>()) upright = upright && !b->crashed;
    auto* c = v->getComponent<CarController>();
    auto* b = v->getComponent<BikeController>();
    return c ? c->speed : b ? b->speed : -1;
}

}  // namespace

TEST(VehicleTemplates, EveryTemplateLoadsWithItsCollidersAndDrives) {
    AssetRoot root(ZV_ASSET_DIR);
    std::vector<std::string> names;
    for (int i = 1; i <= 20; ++i) names.push_back("rally_" + std::to_string(i));
    for (int i = 1; i <= 5; ++i) names.push_back("retro_" + std::to_string(i));
    for (int i = 1; i <= 9; ++i) names.push_back("bike_" + std::to_string(i));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Engine e;
        flatGround(e, 1000);
        // The templates have their origin at ground level when settled, so a 5 cm drop is enough;
        // a car from makeCar rests with its origin between 0.2 and 0.6 instead.
        GameObject* v = e.instantiate(TemplateRef{name}, Vec3{0, 0.05f, 0}, Quat{});
        // A failed ASSERT leaves the whole test, so templates later in the list go unchecked until
        // this one loads.
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(realProblems().empty()) << (realProblems().empty() ? "" : realProblems().front());
        GameObject* body = v->findChild("colBody");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->tag, "Player");
        EXPECT_NE(body->getComponent<BoxCollider>(), nullptr);
        for (const char* part : {"ParkFront", "ParkMiddle", "ParkBack"}) {
            GameObject* p = v->findChild(part);
            ASSERT_NE(p, nullptr) << part;
            EXPECT_NE(p->getComponent<Collider>(), nullptr);
        }
        EXPECT_NE(v->getComponent<Rigidbody>(), nullptr);
        // Searching back from index 0 can match only at the start, which makes this a prefix test:
        // "bike_3" gives 0, "rally_3" gives npos.
        bool bike = name.rfind("bike_", 0) == 0;
        if (bike) {
            EXPECT_NE(v->findChild("Rider"), nullptr);
            v->getComponent<BikeController>()->readControls = false;
        }
        runSeconds(e, 1.5);
        float y = v->transform.position().y;
        EXPECT_NEAR(y, 0.0f, 0.15f);  // resting on its wheels at the marker's height
        if (bike) v->getComponent<BikeController>()->throttleInput = 0.8f;
        else v->getComponent<CarController>()->throttleInput = 0.8f;
        runSeconds(e, 3);
        EXPECT_GT(v->transform.position().z, 8.0f);
        EXPECT_GT(v->transform.up().y, 0.9f);
    }
}

TEST(VehicleTemplates, HandlingRisesWithPrice) {
    AssetRoot root(ZV_ASSET_DIR);
    // In price order (rally 14 is the dearest at 4,500,000; 15 to 20 cost 500,000 each).
    for (auto& chain : std::vector<std::vector<std::string>>{
             {"rally_1", "rally_2", "rally_3", "rally_8", "rally_13", "rally_15", "rally_20", "rally_14"},
             {"retro_1", "retro_2", "retro_3", "retro_5"},
             {"bike_1", "bike_2", "bike_5", "bike_9"}}) {
        // Reset for each chain, so cars and bikes are not compared. Being -1, it also fails a
        // first entry whose speedAfter returned -1, as the comparison is strict.
        float last = -1;
        for (const std::string& name : chain) {
            bool upright = false;
            float v = speedAfter(name, 4, upright);
            SCOPED_TRACE(name);
            EXPECT_TRUE(upright);
            EXPECT_GT(v, last);
            last = v;
        }
    }
}

TEST(VehicleTemplates, BadValuesAreReportedByNameWithSaneFallbacks) {
    AssetRoot root(std::string(ZV_SOURCE_DIR) + "/tests/kits/assets");
    // One mark serves all three blocks, since each searched message includes its vehicle's name.
    std::size_t mark = Log::total();
    {
        Engine e;
        flatGround(e, 1000);
        GameObject* car = e.instantiate(TemplateRef{"bad_car"}, Vec3{0, 0.3f, 0}, Quat{});
        ASSERT_NE(car, nullptr);
        runSeconds(e, 1);
        // The text must match part of a log line exactly, so a change of wording or of the 1200 kg
        // fallback has to be made here too.
        EXPECT_TRUE(loggedSince(mark, "CarController on \"bad_car\": mass -5 is not positive; using 1200 kg"));
        EXPECT_TRUE(loggedSince(mark, "CarController on \"bad_car\": no wheels; using four default wheels"));
        car->getComponent<CarController>()->throttleInput = 1;
        runSeconds(e, 3);
        EXPECT_TRUE(car->transform.position().isFinite());
        EXPECT_GT(car->transform.position().z, 5.0f);
    }
    {
        Engine e;
        flatGround(e, 1000);
        GameObject* bike = e.instantiate(TemplateRef{"bad_bike"}, Vec3{0, 0.3f, 0}, Quat{});
        ASSERT_NE(bike, nullptr);
        auto* b = bike->getComponent<BikeController>();
        b->readControls = false;
        runSeconds(e, 1);
        EXPECT_TRUE(loggedSince(mark, "BikeController on \"bad_bike\": mass 0 is not positive; using 200 kg"));
        EXPECT_TRUE(loggedSince(mark, "BikeController on \"bad_bike\": needs a front and a rear wheel"));
        b->throttleInput = 0.6f;
        runSeconds(e, 3);
        EXPECT_TRUE(bike->transform.position().isFinite());
        EXPECT_FALSE(b->crashed);
    }
    {
        Engine e;
        flatGround(e, 1000);
        // No place is given, unlike the blocks above, and null is accepted: the loader may refuse
        // the template or the physics may report it.
        GameObject* lost = e.instantiate(TemplateRef{"lost_car"});
        runSeconds(e, 1);
        // Either the loader refused the number or the physics did; nothing is NaN in the world.
        bool reported = !SceneIO::lastReport().empty() || loggedSince(mark, "\"lost_car\" has a position");
        EXPECT_TRUE(reported);
        // Back at a finite place, the object gets another second of physics, so a NaN left in its
        // velocity would reach its position.
        if (lost) lost->transform.localPosition = {0, 0.3f, 0};
        runSeconds(e, 1);
        for (Rigidbody* rb : e.findObjectsOfType<Rigidbody>()) EXPECT_TRUE(rb->transform().position().isFinite());
    }
}

TEST(VehicleTemplates, ACopyOfALiveVehicleDrivesOnItsOwn) {
    AssetRoot root(ZV_ASSET_DIR);
    Engine e;
    flatGround(e, 1000);
    GameObject* first = e.instantiate(TemplateRef{"rally_2"}, Vec3{0, 0.05f, 0}, Quat{});
    ASSERT_NE(first, nullptr);
    runSeconds(e, 1);
    // Copies the running object, a second into its simulation, instead of loading the template
    // again. Ten metres sideways keeps the two apart.
    GameObject* copy = e.instantiate(first, Vec3{10, 0.05f, 0}, Quat{});
    ASSERT_NE(copy, nullptr);
    runSeconds(e, 1);
    // Only the copy gets gas; the original staying near z = 0 shows that the two controllers share
    // no input.
    copy->getComponent<CarController>()->throttleInput = 1;
    runSeconds(e, 3);
    EXPECT_GT(copy->transform.position().z, 8.0f);
    EXPECT_NEAR(first->transform.position().z, 0.0f, 0.2f);  // the original stays put
    EXPECT_NEAR(copy->transform.position().x, 10.0f, 0.5f);
}
