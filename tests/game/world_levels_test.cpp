// The 22 shipped level templates: each builds without a problem and carries a drivable route from
// its start marker to its finish line or parking bay, with its scenery well clear of the ride;
// every kind of prop appears in at least three levels, at least three end in a bay, the
// difficulty measure rises with the level number, the ways are within reach of the time allowed,
// and the bay volumes watch colliders that the starting vehicles really have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/scenery.h"
#include "engine/scene_io/scene_io.h"
#include "game/play/button_controller.h"
#include "game/play/coin_handler.h"
#include "game/play/controller.h"
#include "game/play/direction_handler.h"
#include "game/play/dollar_handler.h"
#include "game/play/fall_handler.h"
#include "game/play/game_manager.h"
#include "game/play/level_route.h"
#include "game/play/on_finished.h"
#include "game/play/parking_controller.h"
#include "game/play/path_camera.h"
#include "game/play/simple_ai.h"
#include "game/play/trigger_handler.h"
#include "game/play/trigger_move_ai.h"
#include "kits/motorbike/bike_camera.h"
#include "tests/support/object_tree.h"

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr int kLevels = 22;

float flatDist(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

using testsupport::walk;

std::vector<GameObject*> withComponent(GameObject* root, const std::function<bool(GameObject*)>& pred) {
    std::vector<GameObject*> out;
    walk(root, [&](GameObject* g) {
        if (pred(g)) out.push_back(g);
    });
    return out;
}

template <class T>
std::vector<GameObject*> carrying(GameObject* root) {
    return withComponent(root, [](GameObject* g) { return g->getComponent<T>() != nullptr; });
}

std::vector<GameObject*> tagged(GameObject* root, const std::string& tag) {
    return withComponent(root, [&](GameObject* g) { return g->tag == tag; });
}

std::vector<GameObject*> named(GameObject* root, const std::function<bool(const std::string&)>& pred) {
    return withComponent(root, [&](GameObject* g) { return pred(g->name); });
}

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool endsWith(const std::string& s, const char* p) {
    std::string q(p);
    return s.size() >= q.size() && s.compare(s.size() - q.size(), q.size(), q) == 0;
}

float routeLength(const std::vector<Vec3>& r) {
    float sum = 0;
    for (std::size_t i = 1; i < r.size(); ++i) sum += (r[i] - r[i - 1]).length();
    return sum;
}

float routeTurns(const std::vector<Vec3>& r) {
    float total = 0;
    bool have = false;
    float last = 0;
    for (std::size_t i = 1; i < r.size(); ++i) {
        float dx = r[i].x - r[i - 1].x, dz = r[i].z - r[i - 1].z;
        if (dx * dx + dz * dz < 1e-6f) continue;
        float h = std::atan2(dx, dz) * engine::RadToDeg;
        if (have) {
            float d = std::fmod(h - last + 540.0f, 360.0f) - 180.0f;
            total += std::fabs(d);
        }
        last = h;
        have = true;
    }
    return total;
}

// Distance in the ground plane from p to the segment a-b.
float segmentDist(Vec3 p, Vec3 a, Vec3 b) {
    float abx = b.x - a.x, abz = b.z - a.z;
    float len2 = abx * abx + abz * abz;
    float t = len2 > 0 ? ((p.x - a.x) * abx + (p.z - a.z) * abz) / len2 : 0;
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    return std::hypot(p.x - (a.x + abx * t), p.z - (a.z + abz * t));
}

constexpr float kScenerySafe = 10.0f;  // metres of clearance, past the road's edge and any collider

// Horizontal distance from p to a collider's shape seen from above (its box, or the square
// around a sphere or capsule), in the collider object's own frame.
float colliderDist(Vec3 p, const GameObject& g, const engine::Collider& c) {
    Vec3 half{0.5f, 0.5f, 0.5f};
    if (auto* b = dynamic_cast<const engine::BoxCollider*>(&c)) half = b->size * 0.5f;
    else if (auto* s = dynamic_cast<const engine::SphereCollider*>(&c)) half = {s->radius, s->radius, s->radius};
    else if (auto* k = dynamic_cast<const engine::CapsuleCollider*>(&c)) {
        float r = std::max(k->radius, k->height * 0.5f);
        half = {r, r, r};
    }
    Vec3 centre = g.transform.transformPoint(c.center);
    Vec3 local = g.transform.inverseTransformPoint({p.x, centre.y, p.z}) - c.center;
    return std::hypot(std::max(std::fabs(local.x) - half.x, 0.0f), std::max(std::fabs(local.z) - half.z, 0.0f));
}

struct LevelTemplates : ::testing::Test {
    engine::Engine e;
    std::string oldRoot = engine::SceneIO::assetRoot();
    void SetUp() override {
        engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
        engine::SceneIO::clearTemplateCache();
    }
    void TearDown() override { engine::SceneIO::setAssetRoot(oldRoot); }

    // The level as the scene holds it: built from its template, inactive.
    std::unique_ptr<GameObject> build(int n) {
        GameObject* g = engine::SceneIO::buildTemplate(e, "levels/Level" + std::to_string(n));
        return std::unique_ptr<GameObject>(g);
    }
};

TEST_F(LevelTemplates, EachBuildsCleanlyWithRouteFromStartToEnd) {
    for (int n = 1; n <= kLevels; ++n) {
        SCOPED_TRACE("Level" + std::to_string(n));
        auto root = build(n);
        ASSERT_TRUE(root);
        EXPECT_TRUE(engine::SceneIO::lastReport().empty())
            << (engine::SceneIO::lastReport().empty() ? "" : engine::SceneIO::lastReport().front());
        EXPECT_EQ(root->name, "Level" + std::to_string(n));
        EXPECT_FALSE(root->activeSelf()) << "levels stay off until the level controller picks one";

        auto* route = root->getComponent<game::LevelRoute>();
        ASSERT_NE(route, nullptr);
        std::string why;
        EXPECT_TRUE(route->valid(why)) << why;
        GameObject* start = root->findChild("StartPoint");
        ASSERT_NE(start, nullptr);
        ASSERT_GE(route->waypoints.size(), 2u);
        EXPECT_LT(flatDist(route->waypoints.front(), start->transform.localPosition), 0.5f);

        auto finishes = carrying<game::OnFinished>(root.get());
        auto bays = carrying<game::ParkingController>(root.get());
        EXPECT_EQ(route->parking, !bays.empty());
        EXPECT_NE(finishes.empty(), bays.empty()) << "a level ends in a finish line or a bay, not both";
        Vec3 end = route->waypoints.back();
        if (!finishes.empty()) {
            EXPECT_LT(flatDist(end, finishes.back()->transform.localPosition), 0.5f);
        } else {
            std::set<std::string> parts;
            for (GameObject* b : bays) parts.insert(b->getComponent<game::ParkingController>()->message);
            EXPECT_EQ(parts, (std::set<std::string>{"Back", "Front", "Middle"}));
            // The way ends inside every volume of the bay (they overlap at its middle).
            for (GameObject* b : bays) {
                auto* box = b->getComponent<engine::BoxCollider>();
                ASSERT_NE(box, nullptr);
                Vec3 local = b->transform.inverseTransformPoint(end + Vec3{0, 0.8f, 0});
                EXPECT_LE(std::fabs(local.z - box->center.z), box->size.z / 2) << b->name;
                EXPECT_LE(std::fabs(local.x - box->center.x), box->size.x / 2) << b->name;
            }
        }
        EXPECT_NE(carrying<game::PathCamera>(root.get()).size(), 0u);
    }
}

TEST_F(LevelTemplates, PropsAreWiredToTheirPartners) {
    const kits::BikeCamera cam;
    const engine::TypeInfo* camType = engine::Registry::of<kits::BikeCamera>();
    ASSERT_NE(camType, nullptr);
    for (int n = 1; n <= kLevels; ++n) {
        SCOPED_TRACE("Level" + std::to_string(n));
        auto root = build(n);
        ASSERT_TRUE(root);
        for (GameObject* g : carrying<game::TriggerMoveAI>(root.get())) {
            auto* t = g->getComponent<game::TriggerMoveAI>();
            ASSERT_FALSE(t->objToMove.empty()) << g->name;
            for (auto& r : t->objToMove) {
                ASSERT_TRUE(r) << g->name;
                auto* ai = r->getComponent<game::SimpleAI>();
                ASSERT_NE(ai, nullptr) << r->name;
                EXPECT_TRUE(ai->destination) << r->name;
                EXPECT_NE(r->getComponent<engine::NavMeshAgent>(), nullptr) << r->name;
            }
        }
        for (GameObject* g : carrying<game::ButtonController>(root.get())) {
            auto* b = g->getComponent<game::ButtonController>();
            ASSERT_TRUE(b->messageTo) << g->name;
            EXPECT_NE(b->messageTo->getComponent<game::Controller>(), nullptr);
            EXPECT_NE(b->messageTo->getComponent<engine::Animator>(), nullptr);
        }
        for (GameObject* g : carrying<game::TriggerHandler>(root.get()))
            EXPECT_NE(camType->findOp(g->getComponent<game::TriggerHandler>()->msg), nullptr) << g->name;
        for (GameObject* g : carrying<game::DirectionHandler>(root.get())) {
            int d = g->getComponent<game::DirectionHandler>()->directionNo;
            EXPECT_TRUE(d == 0 || d == 1) << g->name;
        }
    }
}

// Every kind of prop in at least three levels, at least three bays, and a difficulty that rises.
TEST_F(LevelTemplates, KindsCountsAndDifficulty) {
    std::map<std::string, int> levelsWith;
    std::vector<float> difficulty;
    for (int n = 1; n <= kLevels; ++n) {
        auto root = build(n);
        ASSERT_TRUE(root);
        GameObject* r = root.get();
        std::map<std::string, std::size_t> count{
            {"finish", carrying<game::OnFinished>(r).size()},
            {"bay", carrying<game::ParkingController>(r).size()},
            {"ramp", named(r, [](const std::string& s) { return startsWith(s, "Ramp_") && endsWith(s, "_Up"); }).size()},
            {"jump", named(r, [](const std::string& s) { return startsWith(s, "Jump_"); }).size()},
            {"obstacle", tagged(r, "Obstacle").size()},
            {"fall zone", carrying<game::fallHandler>(r).size()},
            {"save point", tagged(r, "SavePoint").size()},
            {"star", carrying<game::CoinHandler>(r).size()},
            {"coin", carrying<game::DollarHandler>(r).size()},
            {"direction sign", carrying<game::DirectionHandler>(r).size()},
            {"moving trigger", carrying<game::TriggerMoveAI>(r).size()},
            {"mover", carrying<game::SimpleAI>(r).size()},
            {"trigger button", carrying<game::ButtonController>(r).size()},
            {"animated object", carrying<game::Controller>(r).size()},
            {"bike camera trigger", carrying<game::TriggerHandler>(r).size()},
            {"wheel hazard", tagged(r, "Wheel").size()},
        };
        for (auto& [kind, c] : count)
            if (c > 0) ++levelsWith[kind];
        auto* route = r->getComponent<game::LevelRoute>();
        ASSERT_NE(route, nullptr);
        float d = static_cast<float>(count["obstacle"]) + 1.5f * count["wheel hazard"] + 1.5f * count["ramp"] +
                  2.0f * count["jump"] + (route->parking ? 1.0f : 0.0f) + routeTurns(route->waypoints) / 90.0f +
                  routeLength(route->waypoints) / 100.0f + (14.0f - route->roadWidth);
        difficulty.push_back(d);
    }
    for (const char* kind : {"finish", "bay", "ramp", "jump", "obstacle", "fall zone", "save point", "star", "coin",
                             "direction sign", "moving trigger", "mover", "trigger button", "animated object",
                             "bike camera trigger", "wheel hazard"}) {
        EXPECT_GE(levelsWith[kind], 3) << kind;
    }
    for (std::size_t i = 1; i < difficulty.size(); ++i)
        EXPECT_GT(difficulty[i], difficulty[i - 1]) << "Level" << i + 1 << " is not harder than Level" << i;
}

// The ground under the way: a solid surface close below every waypoint, no slope steeper than the
// ramps, no fixed hazard within reach of a vehicle riding the way, and a way short enough for the
// time allowed.
TEST_F(LevelTemplates, RoutesAreDrivableInTime) {
    for (int n = 1; n <= kLevels; ++n) {
        SCOPED_TRACE("Level" + std::to_string(n));
        GameObject* level = e.instantiate(engine::TemplateRef{"levels/Level" + std::to_string(n)});
        ASSERT_NE(level, nullptr);
        // Movers stand on the way until a trigger sends them off it.
        for (GameObject* m : carrying<game::SimpleAI>(level)) m->SetActive(false);
        level->SetActive(true);
        e.frame(1.0 / 60);
        auto* route = level->getComponent<game::LevelRoute>();
        ASSERT_NE(route, nullptr);
        const auto& w = route->waypoints;
        for (std::size_t i = 0; i < w.size(); ++i) {
            Vec3 p = route->worldWaypoint(i);
            engine::RaycastHit hit;
            ASSERT_TRUE(engine::Physics::raycast(p + Vec3{0, 3, 0}, Vec3{0, -1, 0}, hit, 10))
                << "no ground under waypoint " << i;
            EXPECT_NEAR(hit.point.y, p.y, 0.3f) << "waypoint " << i;
            if (i > 0) {
                // Climbs are ramps a vehicle can take; a drop is the far side of a jump.
                float rise = w[i].y - w[i - 1].y, run = flatDist(w[i], w[i - 1]);
                EXPECT_LE(rise, run * std::tan(10.0f * engine::DegToRad) + 1e-3f) << "waypoint " << i;
            }
        }
        std::vector<GameObject*> hazards = tagged(level, "Obstacle");
        for (GameObject* g : tagged(level, "Wheel")) hazards.push_back(g);
        for (GameObject* h : hazards) {
            if (h->getComponent<game::SimpleAI>()) continue;  // movers leave the way when triggered
            float nearest = 1e9f;
            for (std::size_t i = 1; i < w.size(); ++i)
                nearest = std::fmin(nearest, segmentDist(h->transform.position(), route->worldWaypoint(i - 1),
                                                         route->worldWaypoint(i)));
            EXPECT_GE(nearest, 2.5f) << h->name;
        }
        // A player who knows the way averages well above this; 20 km/h leaves room for mistakes.
        float seconds = game::GameManager::LevelSeconds(n);
        EXPECT_LT(routeLength(w) / (20.0f / 3.6f), seconds) << routeLength(w) << " m in " << seconds << " s";
        e.destroy(level);
        e.frame(1.0 / 60);
    }
}

// The bay volumes watch colliders that the starting vehicle of every class carries.
TEST_F(LevelTemplates, BayVolumesWatchVehicleColliders) {
    std::vector<std::unique_ptr<GameObject>> vehicles;
    for (const char* v : {"rally_1", "retro_1", "bike_1"}) {
        vehicles.emplace_back(engine::SceneIO::buildTemplate(e, v));
        ASSERT_TRUE(vehicles.back()) << v;
    }
    int bays = 0;
    for (int n = 1; n <= kLevels; ++n) {
        auto root = build(n);
        for (GameObject* g : carrying<game::ParkingController>(root.get())) {
            ++bays;
            const std::string& want = g->getComponent<game::ParkingController>()->colliderName;
            for (auto& v : vehicles) {
                GameObject* part = nullptr;
                walk(v.get(), [&](GameObject* c) {
                    if (c->name == want && c->getComponent<engine::Collider>()) part = c;
                });
                EXPECT_NE(part, nullptr) << v->name << " has no collider " << want;
            }
        }
    }
    EXPECT_GE(bays, 9);
}

// Seen from above, no scenery item comes within a safe distance of the road along the route, of
// any collider of the level (the fall zone under everything aside) or of the way a mover drives
// off; every level has the things that make it a place, and the four moods all appear.
TEST_F(LevelTemplates, SceneryKeepsClearOfTheRouteAndEveryCollider) {
    std::set<engine::SceneryMood> moods;
    for (int n = 1; n <= kLevels; ++n) {
        SCOPED_TRACE("Level" + std::to_string(n));
        auto root = build(n);
        ASSERT_TRUE(root);
        auto* scenery = root->getComponent<engine::Scenery>();
        auto* route = root->getComponent<game::LevelRoute>();
        ASSERT_NE(scenery, nullptr);
        ASSERT_NE(route, nullptr);
        moods.insert(scenery->mood);

        std::set<engine::SceneryKind> kinds;
        for (const engine::SceneryItem& it : scenery->items) {
            kinds.insert(it.kind);
            Vec3 p = root->transform.transformPoint(it.position);
            float reach = 0.5f * std::max(it.size.x, it.size.z);  // its footprint, whatever the yaw
            std::string what = "item at " + std::to_string(p.x) + ", " + std::to_string(p.z);

            float toRoad = 1e9f;
            for (std::size_t i = 1; i < route->waypoints.size(); ++i)
                toRoad = std::min(toRoad, segmentDist(p, root->transform.transformPoint(route->waypoints[i - 1]),
                                                      root->transform.transformPoint(route->waypoints[i])));
            EXPECT_GE(toRoad - reach, route->roadWidth * 0.5f + kScenerySafe) << what;

            walk(root.get(), [&](GameObject* g) {
                if (g->getComponent<game::fallHandler>()) return;  // the void under the whole level
                for (const auto& comp : g->components())
                    if (auto* c = dynamic_cast<const engine::Collider*>(comp.get()))
                        EXPECT_GE(colliderDist(p, *g, *c) - reach, kScenerySafe) << what << " near " << g->name;
                if (auto* ai = g->getComponent<game::SimpleAI>(); ai && ai->destination) {
                    // A mover drives off the road to its destination.
                    float d = segmentDist(p, g->transform.position(), ai->destination->transform.position());
                    EXPECT_GE(d - reach - 2.0f, kScenerySafe) << what << " on the way of " << g->name;
                }
            });
            if (it.kind != engine::SceneryKind::Cloud) EXPECT_LE(it.position.y, scenery->ground + 0.01f) << what << " stands on the land";
        }
        // What makes it a place: a horizon, growth or stone near by, and a sky with clouds.
        EXPECT_TRUE(kinds.count(engine::SceneryKind::Mountain) || kinds.count(engine::SceneryKind::Hill));
        EXPECT_TRUE(kinds.count(engine::SceneryKind::Tree) || kinds.count(engine::SceneryKind::Pine) || kinds.count(engine::SceneryKind::Cactus));
        EXPECT_TRUE(kinds.count(engine::SceneryKind::Rock));
        EXPECT_TRUE(kinds.count(engine::SceneryKind::Cloud));
        EXPECT_GE(scenery->items.size(), 40u);
    }
    EXPECT_EQ(moods.size(), 4u) << "day, dusk, desert and snow";
}

}  // namespace
