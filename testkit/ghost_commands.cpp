// Scenario commands over the stored ghosts:
//   expect ghost LEVEL CLASS absent         no ghost is stored for the level and class
//   expect ghost LEVEL CLASS SECONDS        a readable ghost of that level and class is stored,
//                                           SECONDS long (within 0.1 s)
//   expect ghost LEVEL CLASS at T X Y Z     the stored ghost is within 0.3 of (X, Y, Z) at T
//                                           seconds of its run
//   expect ghost beside player METRES       the racing ghost is shown, within METRES of the
//                                           player's vehicle (a ride that repeats the ghost's)
//   ghost damage LEVEL CLASS HOW            spoils the stored ghost: flip (one byte in the middle),
//                                           truncate (its second half), foreign (a sound ghost of
//                                           the next level), garbage (bytes that are no ghost)
// Depends on game/play/ghost_run.h, engine/prefs, engine/platform/scenario.h.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/platform/scenario.h"
#include "engine/prefs/prefs.h"
#include "game/play/ghost_recording.h"
#include "game/play/game_manager.h"
#include "game/play/ghost_run.h"

namespace game {

namespace {

using Args = std::vector<std::string>;

bool whole(const std::string& w, int lo, int hi, int& out) {
    long long v = 0;
    if (engine::isQuotedWord(w) || !engine::parseScenarioInt(w, v) || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

std::string levelAndClass(const Args& a, std::size_t at) {
    int n = 0;
    if (a.size() < at + 2) return "needs LEVEL CLASS";
    if (!whole(a[at], 1, 100000, n)) return "the level must be a whole number from 1, found \"" + a[at] + "\"";
    if (!whole(a[at + 1], 1, 3, n)) return "the vehicle class must be 1, 2 or 3, found \"" + a[at + 1] + "\"";
    return {};
}

bool number(const std::string& w, double& v) { return !engine::isQuotedWord(w) && engine::parseScenarioNumber(w, v); }

std::string checkExpect(const Args& a) {
    double s = 0;
    if (a.size() == 3 && a[0] == "beside" && a[1] == "player")
        return number(a[2], s) && s > 0 ? std::string() : "the distance must be a number above 0, found \"" + a[2] + "\"";
    if (a.size() != 3 && a.size() != 7)
        return "needs expect ghost LEVEL CLASS absent | LEVEL CLASS SECONDS | LEVEL CLASS at T X Y Z | beside player METRES";
    std::string e = levelAndClass(a, 0);
    if (!e.empty()) return e;
    if (a.size() == 7) {
        if (a[2] != "at") return "expected at T X Y Z, found \"" + a[2] + "\"";
        for (std::size_t i = 3; i < 7; ++i)
            if (!number(a[i], s)) return "needs numbers after at, found \"" + a[i] + "\"";
        return {};
    }
    if (a[2] == "absent" || (number(a[2], s) && s >= 0)) return {};
    return "the last word must be absent or a number of seconds, found \"" + a[2] + "\"";
}

std::string vecText(engine::Vec3 v) {
    char b[96];
    std::snprintf(b, sizeof b, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return b;
}

void runBeside(engine::ScenarioContext& ctx, const Args& a) {
    double m = 0;
    number(a[2], m);
    const std::string want = "the racing ghost within " + a[2] + " of the player";
    GhostRun* gr = GhostRun::instance.get();
    GameManager* gm = GameManager::instance.get();
    engine::GameObject* g = gr ? gr->ghost.get() : nullptr;
    engine::GameObject* p = gm ? gm->player.get() : nullptr;
    if (!g || !p) return ctx.fail(want, g ? "no player" : "no ghost");
    if (!g->activeInHierarchy()) return ctx.fail(want, "the ghost is hidden");
    const engine::Vec3 gp = g->transform.position(), pp = p->transform.position();
    if ((gp - pp).length() <= m) ctx.pass();
    else ctx.fail(want, "ghost at " + vecText(gp) + ", player at " + vecText(pp));
}

void runExpect(engine::ScenarioContext& ctx, const Args& a) {
    if (a[0] == "beside") return runBeside(ctx, a);
    int level = 0, cls = 0;
    whole(a[0], 1, 100000, level);
    whole(a[1], 1, 3, cls);
    const std::string key = GhostRun::ghostKey(level, cls);
    const std::string* blob = ctx.engine().prefs().getBlob(key);
    std::string want = "ghost " + key;
    for (std::size_t i = 2; i < a.size(); ++i) want += " " + a[i];
    if (a[2] == "absent") return blob ? ctx.fail(want, std::to_string(blob->size()) + " bytes stored") : ctx.pass();
    if (!blob) return ctx.fail(want, "none stored");
    std::string why;
    auto g = GhostRecording::decode(*blob, why);
    if (!g) return ctx.fail(want, "unreadable: " + why);
    if (g->level != level || g->vehicleClass != cls)
        return ctx.fail(want, "a ghost of level " + std::to_string(g->level) + " class " + std::to_string(g->vehicleClass));
    if (a.size() == 7) {
        double v[4] = {};
        for (int i = 0; i < 4; ++i) number(a[static_cast<std::size_t>(3 + i)], v[i]);
        const engine::Vec3 at = g->at(v[0]).position;
        const engine::Vec3 w{static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3])};
        return (at - w).length() <= 0.3f ? ctx.pass() : ctx.fail(want, "at " + vecText(at));
    }
    double s = 0;
    number(a[2], s);
    char found[64];
    std::snprintf(found, sizeof found, "%.3f s", g->duration());
    if (std::fabs(g->duration() - s) <= 0.1) ctx.pass();
    else ctx.fail(want, found);
}

std::string checkDamage(const Args& a) {
    if (a.size() != 4 || a[0] != "damage") return "needs ghost damage LEVEL CLASS flip|truncate|foreign|garbage";
    std::string e = levelAndClass(a, 1);
    if (!e.empty()) return e;
    if (a[3] == "flip" || a[3] == "truncate" || a[3] == "foreign" || a[3] == "garbage") return {};
    return "the damage must be flip, truncate, foreign or garbage, found \"" + a[3] + "\"";
}

void runDamage(engine::ScenarioContext& ctx, const Args& a) {
    int level = 0, cls = 0;
    whole(a[1], 1, 100000, level);
    whole(a[2], 1, 3, cls);
    engine::Prefs& p = ctx.engine().prefs();
    const std::string key = GhostRun::ghostKey(level, cls);
    const std::string* stored = p.getBlob(key);
    if (a[3] == "garbage") {
        p.setBlob(key, "this is not a ghost, only a few bytes that look like nothing");
        return;
    }
    if (!stored) return ctx.fail("a stored ghost " + key + " to damage", "none stored");
    std::string bytes = *stored;
    if (a[3] == "flip") {
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
    } else if (a[3] == "truncate") {
        bytes.resize(bytes.size() / 2);
    } else {
        std::string why;
        auto g = GhostRecording::decode(bytes, why);
        if (!g) return ctx.fail("a readable ghost " + key + " to move", why);
        g->level = level + 1;
        bytes = g->encode();
    }
    p.setBlob(key, bytes);
}

ZV_ON_REGISTER(ghost_commands) {
    engine::ScenarioCommands::add({"expect ghost", checkExpect, runExpect});
    engine::ScenarioCommands::add({"ghost", checkDamage, runDamage});
}

}  // namespace

}  // namespace game
