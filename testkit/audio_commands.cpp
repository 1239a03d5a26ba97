// The runner's audio and numeric commands:
//   expect volume VALUE                   the master volume within 0.001
//   expect sound CLIP played [N]          CLIP was started at least once (exactly N times) since
//                                         the engine started or `forget sounds`
//   expect sound CLIP silent              it was not started
//   expect sound CLIP pitch above|below X the pitch it plays at now (its own times its clip's
//                                         bend), while it plays
//   forget sounds                         clears that record
//   expect number TYPE.FIELD above|below X  a number field or query compared (counters that only
//                                         need to have moved)
// Depends on engine/audio and testkit/command_kit.h.
#include <cmath>

#include "testkit/command_kit.h"
#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/platform/scenario.h"

namespace engine {

namespace {

using commandkit::Args;

bool numberValue(const Value& v, double& out) {
    if (const int* i = std::get_if<int>(&v)) out = *i;
    else if (const float* f = std::get_if<float>(&v)) out = *f;
    else return false;
    return true;
}

bool compare(double value, const std::string& op, double bound) { return op == "above" ? value > bound : value < bound; }

std::string checkSound(const Args& a) {
    using namespace commandkit;
    std::string e = arity(a, 2, 4, "expect sound CLIP played [N] | silent | pitch above|below X");
    if (!e.empty()) return e;
    if ((e = name(a[0], "the clip")) != "") return e;
    if (a[1] == "silent") return a.size() == 2 ? "" : "needs expect sound CLIP silent";
    if (a[1] == "played") return a.size() == 2 ? "" : a.size() == 3 ? nonNegative(a[2], "the count") : "needs expect sound CLIP played [N]";
    if (a[1] == "pitch") {
        if (a.size() != 4 || (a[2] != "above" && a[2] != "below")) return "needs expect sound CLIP pitch above|below X";
        return number(a[3], "the pitch");
    }
    return "needs played, silent or pitch after the clip, not " + a[1];
}

void runSound(ScenarioContext& ctx, const Args& a) {
    using namespace commandkit;
    std::string clip = unquoteWord(a[0]);
    int plays = AudioLog::plays(clip);
    std::string want = "sound " + clip + " " + joinWords(a, 1);
    if (a[1] == "silent") return plays == 0 ? ctx.pass() : ctx.fail(want, "played " + std::to_string(plays) + " times");
    if (a[1] == "played") {
        bool ok = a.size() == 3 ? plays == static_cast<int>(numberOf(a[2])) : plays > 0;
        return ok ? ctx.pass() : ctx.fail(want, "played " + std::to_string(plays) + " times");
    }
    float pitch = AudioLog::playingPitch(clip);
    if (pitch <= 0) return ctx.fail(want, "not playing");
    if (compare(pitch, a[2], numberOf(a[3]))) ctx.pass();
    else ctx.fail(want, "pitch " + fmt(pitch));
}

}  // namespace

ZV_ON_REGISTER(audio_commands) {
    using namespace commandkit;
    ScenarioCommands::add({"expect volume",
                           [](const Args& a) {
                               std::string e = arity(a, 1, 1, "expect volume VALUE");
                               return e.empty() ? number(a[0], "the volume") : e;
                           },
                           [](ScenarioContext& ctx, const Args& a) {
                               double now = AudioListener::volume();
                               if (std::fabs(now - numberOf(a[0])) <= 0.001) ctx.pass();
                               else ctx.fail("master volume " + a[0], fmt(now));
                           }});
    ScenarioCommands::add({"expect sound", checkSound, runSound});
    ScenarioCommands::add({"forget sounds", [](const Args& a) { return arity(a, 0, 0, "nothing after it"); },
                           [](ScenarioContext&, const Args&) { AudioLog::clear(); }});
    ScenarioCommands::add({"expect number",
                           [](const Args& a) {
                               std::string e = arity(a, 3, 3, "expect number TYPE.FIELD above|below X");
                               if (e.empty()) e = target(a[0], true);
                               if (e.empty() && a[1] != "above" && a[1] != "below") e = "needs above or below, not " + a[1];
                               return e.empty() ? number(a[2], "the bound") : e;
                           },
                           [](ScenarioContext& ctx, const Args& a) {
                               ScenarioTarget t;
                               parseScenarioTarget(a[0], t);
                               std::string want = a[0] + " " + a[1] + " " + a[2];
                               ScenarioFound f = findScenarioTarget(ctx.engine(), t);
                               if (!f.error.empty()) return ctx.fail(want, f.error);
                               double v = 0;
                               if (!numberValue(f.value, v)) return ctx.fail(want, "not a number");
                               if (compare(v, a[1], commandkit::numberOf(a[2]))) ctx.pass();
                               else ctx.fail(want, fmt(v));
                           }});
}

}  // namespace engine
