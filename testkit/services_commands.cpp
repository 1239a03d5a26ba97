// Scenario commands of the service stand-ins:
//   signin ok | signin failed   the answer of the next sign-ins (the setting services.signin)
//   push SENDER                 a push message from SENDER reaches the game on the next frame
// Depends on engine/platform/scenario.h, settings.h and cloud_services.h.
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/platform/scenario.h"
#include "engine/platform/settings.h"
#include "kits/services/cloud_services.h"

namespace kits {
namespace {

using Args = std::vector<std::string>;

ZV_ON_REGISTER(services_commands) {
    engine::ScenarioCommands::add({"signin",
                                   [](const Args& a) -> std::string {
                                       if (a.size() != 1 || (a[0] != "ok" && a[0] != "failed"))
                                           return "needs signin ok | signin failed";
                                       return {};
                                   },
                                   [](engine::ScenarioContext&, const Args& a) { engine::Settings::set("services.signin", a[0]); },
                                   true});
    engine::ScenarioCommands::add({"push",
                                   [](const Args& a) -> std::string {
                                       if (a.size() != 1 || engine::unquoteWord(a[0]).empty()) return "needs push SENDER";
                                       return {};
                                   },
                                   [](engine::ScenarioContext&, const Args& a) {
                                       Messaging::deliver(PushMessage{engine::unquoteWord(a[0]), {}});
                                   }});
}

}  // namespace
}  // namespace kits
