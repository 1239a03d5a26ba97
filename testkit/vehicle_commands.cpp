// The kits' scenario commands:
//   place player at TYPE [N] | place player at tag:TAG [N]
//       the player goes to the world pose of the N-th (from 0, file order) active object that carries
//       component TYPE or has tag TAG, outside the player itself; velocities are zeroed.
//   hold CONTROL VALUE | release CONTROL
//       gas, brake, left, right, handbrake, boost: every on-screen control of that kind reads as
//       pressed at VALUE (0..1) until released; `hold tilt X` sets the accelerometer's x.
//   physics digest
//       a journal line "physics digest <hex> bodies <N>": a hash of the exact bits of every rigid
//       body's pose and velocity, so two runs can be compared for bit-identical results.
// Also the player lookup they share. Depends on engine/core, engine/input, engine/physics,
// engine/platform/scenario.h, drive_controls.h.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/scenario.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/player_locator.h"

namespace kits {

using engine::GameObject;
using Args = std::vector<std::string>;

// Asks the `find` hook first, and falls back on the tag "Player" when no hook is set or it returns
// null. Without a current engine or a tagged object the result is null, which callers must expect.
GameObject* PlayerLocator::player() {
    if (find)
        if (GameObject* g = find()) return g;
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    GameObject* tagged = e->findWithTag("Player");
    if (!tagged) return nullptr;
    // The tag may sit on a part of the vehicle, so the climb starts at the tagged object itself
    // and stops at the nearest one with a rigid body, the object that physics moves.
    for (GameObject* g = tagged; g; g = g->parent())
        if (g->getComponent<engine::Rigidbody>()) return g;
    // No body on the way up: the topmost ancestor stands in, so the whole hierarchy still moves
    // together.
    GameObject* root = tagged;
    while (root->parent()) root = root->parent();
    return root;
}

void PlayerLocator::place(GameObject* player, engine::Vec3 position, engine::Quat rotation) {
    if (!player) return;
    player->transform.setPosition(position);
    player->transform.setRotation(rotation);
    std::vector<engine::Rigidbody*> bodies;
    player->getComponentsInChildren<engine::Rigidbody>(bodies, true);
    // Bodies on child objects are cleared too; speed left from the old spot would carry the player
    // off the new one in the next physics steps.
    for (engine::Rigidbody* rb : bodies) {
        rb->velocity = {};
        rb->angularVelocity = {};
    }
}

namespace {

bool wholeNumber(const std::string& w, long long& n) { return !engine::isQuotedWord(w) && engine::parseScenarioInt(w, n); }

std::string checkPlace(const Args& a) {
    if (a.size() < 3 || a.size() > 4 || a[0] != "player" || a[1] != "at")
        return "needs place player at TYPE [N] | place player at tag:TAG [N]";
    std::string what = engine::unquoteWord(a[2]);
    // A backward search from position 0 matches only at the start. A type name is looked up at
    // once, but a tag is not, so a misspelled tag shows only when the command runs, as "0 found".
    if (what.rfind("tag:", 0) == 0) {
        if (what.size() == 4) return "the tag after \"tag:\" is missing";
    } else if (!engine::Registry::find(what)) {
        return "unknown type \"" + what + "\"";
    }
    long long n = 0;
    if (a.size() == 4 && (!wholeNumber(a[3], n) || n < 0)) return "N must be a whole number of 0 or more, found \"" + a[3] + "\"";
    return {};
}

// Relies on checkPlace having passed: the words are indexed without a test and the result of
// parsing N is ignored. N stays 0, the first match, when it was left out.
void runPlace(engine::ScenarioContext& ctx, const Args& a) {
    std::string what = engine::unquoteWord(a[2]);
    long long n = 0;
    if (a.size() == 4) engine::parseScenarioInt(a[3], n);
    GameObject* player = PlayerLocator::player();
    std::string label = what + (a.size() == 4 ? " " + a[3] : "");
    if (!player) {
        ctx.fail("a player to place at " + label, "no player in the scene");
        return;
    }
    bool byTag = what.rfind("tag:", 0) == 0;
    std::string tag = byTag ? what.substr(4) : std::string();
    const engine::TypeInfo* type = byTag ? nullptr : engine::Registry::find(what);
    std::vector<GameObject*> found;
    ctx.engine().forEachObject([&](GameObject* g) {
        // Leaves out the player and everything under it, or a type the vehicle carries itself
        // could send the player to its own position.
        if (g == player || g->transform.isChildOf(&player->transform)) return;
        // An object is listed once, however many components of the type it has, so N counts
        // objects.
        if (byTag ? g->tag == tag : g->getComponent(type) != nullptr) found.push_back(g);
    }, false);
    // With three matches N runs from 0 to 2, and 3 fails here. The size is cast to the signed type
    // so that the comparison does not mix signs.
    if (n >= static_cast<long long>(found.size())) {
        ctx.fail("object " + std::to_string(n) + " of " + what + " in the active level",
                 std::to_string(found.size()) + " found");
        return;
    }
    GameObject* at = found[static_cast<std::size_t>(n)];
    PlayerLocator::place(player, at->transform.position(), at->transform.rotation());
}

// Tilt is no DriveControl, so it is let through by name, and the run functions must handle it
// before they convert the word.
std::string checkControl(const std::string& w) {
    DriveControl c;
    if (w == "tilt" || driveControlFromName(w, c)) return {};
    return "unknown control \"" + w + "\" (gas, brake, left, right, handbrake, boost, tilt)";
}

// Folds the raw bytes of the bodies' numbers into one running value. The fold depends on order, so
// two runs can be compared only when they visit their bodies in the same order.
std::string digest(engine::Engine& e, int& bodies) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](float f) {
        std::uint32_t bits;
        // Copies the bits rather than the value: 0.0 and -0.0 compare equal as floats but are
        // mixed in differently, and no rounding hides a small drift.
        std::memcpy(&bits, &f, sizeof bits);
        // Shifting takes the low byte first whatever the machine's byte order: 1.0f is 0x3f800000
        // and feeds 00, 00, 80, 3f.
        for (int i = 0; i < 4; ++i) {
            h ^= (bits >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    bodies = 0;
    e.forEachComponent([&](engine::Component* c) {
        auto* rb = dynamic_cast<engine::Rigidbody*>(c);
        if (!rb) return;
        ++bodies;
        const engine::Transform& t = rb->transform();
        for (float f : {t.localPosition.x, t.localPosition.y, t.localPosition.z, t.localRotation.x, t.localRotation.y,
                        t.localRotation.z, t.localRotation.w, rb->velocity.x, rb->velocity.y, rb->velocity.z})
            mix(f);
    });
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

ZV_ON_REGISTER(vehicle_commands) {
    engine::ScenarioCommands::add({"physics digest",
                                   [](const Args& a) -> std::string { return a.empty() ? "" : "needs physics digest"; },
                                   [](engine::ScenarioContext& ctx, const Args&) {
                                       int n = 0;
                                       std::string d = digest(ctx.engine(), n);
                                       engine::Journal::record("physics digest " + d + " bodies " + std::to_string(n));
                                   }});
    engine::ScenarioCommands::add({"place", checkPlace, runPlace});
    engine::ScenarioCommands::add({"hold",
                                   [](const Args& a) -> std::string {
                                       if (a.size() != 2) return "needs hold CONTROL VALUE";
                                       if (std::string e = checkControl(a[0]); !e.empty()) return e;
                                       double v;
                                       if (engine::isQuotedWord(a[1]) || !engine::parseScenarioNumber(a[1], v))
                                           return "the value must be a number, found \"" + a[1] + "\"";
                                       return {};
                                   },
                                   [](engine::ScenarioContext&, const Args& a) {
                                       double v = 0;
                                       engine::parseScenarioNumber(a[1], v);
                                       if (a[0] == "tilt") {
                                           // Only x is replaced; y and z are read back and kept,
                                           // so (0, -1, 0) with `hold tilt 0.3` becomes (0.3, -1,
                                           // 0).
                                           engine::Vec3 acc = engine::Input::acceleration();
                                           engine::Input::setAcceleration({static_cast<float>(v), acc.y, acc.z});
                                           return;
                                       }
                                       DriveControl c;
                                       // Fills c, which has no value before; the result is not
                                       // tested because the check turns away names that do not
                                       // convert.
                                       driveControlFromName(a[0], c);
                                       ScreenControls::hold(c, static_cast<float>(v));
                                   }});
    engine::ScenarioCommands::add({"release",
                                   [](const Args& a) -> std::string {
                                       if (a.size() != 1) return "needs release CONTROL";
                                       return checkControl(a[0]);
                                   },
                                   [](engine::ScenarioContext&, const Args& a) {
                                       if (a[0] == "tilt") {
                                           engine::Vec3 acc = engine::Input::acceleration();
                                           // Sets x to 0, not to what it was before the hold.
                                           engine::Input::setAcceleration({0, acc.y, acc.z});
                                           return;
                                       }
                                       DriveControl c;
                                       driveControlFromName(a[0], c);
                                       ScreenControls::release(c);
                                   }});
}

}  // namespace
}  // namespace kits
