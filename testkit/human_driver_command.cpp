// The scenario command of the human-like driver, to watch it ride in the window:
//   human ride [SECONDS]   hands the keys to a new driver and rides until the level is completed
//                          (passes), failed (fails, saying what ended it) or SECONDS (default 420)
//                          ran out
// Depends on testkit/human_driver.h, engine/platform/scenario.h.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/platform/scenario.h"
#include "testkit/human_driver.h"

namespace testkit {

namespace {

std::string checkHuman(const std::vector<std::string>& a) {
    if (!a.empty() && a[0] == "ride") {
        double s = 0;
        if (a.size() == 1 ||
            (a.size() == 2 && !engine::isQuotedWord(a[1]) && engine::parseScenarioNumber(a[1], s) && s > 0 && s <= 3600))
            return {};
    }
    return "needs human ride [SECONDS] (above 0, at most 3600)" + (a.size() >= 2 ? ", found \"" + a[1] + "\"" : std::string());
}

void runHuman(engine::ScenarioContext& ctx, const std::vector<std::string>& a) {
    double seconds = 420;
    if (a.size() == 2) engine::parseScenarioNumber(a[1], seconds);
    // The engine's frame keeps calling each driver it was given, so every driver lives to the end
    // of the program; one whose ride has ended does nothing.
    static std::vector<std::unique_ptr<HumanDriver>> drivers;
    drivers.push_back(std::make_unique<HumanDriver>(static_cast<unsigned>(drivers.size()), 0.3f));
    HumanDriver& d = *drivers.back();
    d.attach(ctx.engine());
    const auto frames = static_cast<long>(std::ceil(seconds * ctx.fps()));
    for (long i = 0; i < frames && d.outcome().empty(); ++i) ctx.runFrames(1);
    if (d.outcome() == "finished") return ctx.pass();
    char within[48];
    std::snprintf(within, sizeof within, "%g", seconds);
    ctx.fail(std::string("the level completed by the human driver within ") + within + " s",
             d.outcome().empty() ? std::string("still riding") : d.ending());
}

ZV_ON_REGISTER(human_driver_command) { engine::ScenarioCommands::add({"human", checkHuman, runHuman}); }

}  // namespace

}  // namespace testkit
