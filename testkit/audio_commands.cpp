// The runner's audio command: `expect volume VALUE`, the master volume within 0.001.
// Depends on engine/audio and testkit/command_kit.h.
#include <cmath>

#include "testkit/command_kit.h"
#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/platform/scenario.h"

namespace engine {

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
}

}  // namespace engine
