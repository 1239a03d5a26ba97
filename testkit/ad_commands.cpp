// Scenario commands of the stand-in ad networks:
//   ads NETWORK [KIND] ready|empty
//       NETWORK: google (kinds banner, interstitial, rewarded), video (kinds: placement names),
//       reward (kinds interstitial, rewarded); without KIND every kind of the network.
//   video finish|skip|fail
//       ends the full-screen ad on screen, whichever network showed it, and delivers the events
//       its network raises for that end at once. A line with no ad up counts as a failure.
// Depends on engine/platform/scenario.h and kits/ads/ad_kit.h.
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/platform/scenario.h"
#include "kits/ads/ad_kit.h"

namespace kits {

namespace {

using Args = std::vector<std::string>;

bool plainWord(const std::string& w) { return !w.empty() && !engine::isQuotedWord(w); }

std::string checkAds(const Args& a) {
    if (a.size() < 2 || a.size() > 3) return "needs ads NETWORK [KIND] ready|empty";
    if (!plainWord(a[0]) || !AdKit::knownNetwork(a[0])) return "unknown ad network \"" + a[0] + "\" (google, video, reward)";
    const std::string& fill = a.back();
    if (fill != "ready" && fill != "empty") return "the fill must be ready or empty, found \"" + fill + "\"";
    if (a.size() == 3 && (!plainWord(a[1]) || !AdKit::knownKind(a[0], a[1])))
        return "the " + a[0] + " network has no ad kind \"" + a[1] + "\"";
    return {};
}

bool outcomeOf(const std::string& w, AdOutcome& out) {
    if (w == "finish") out = AdOutcome::Finished;
    else if (w == "skip") out = AdOutcome::Skipped;
    else if (w == "fail") out = AdOutcome::Failed;
    else return false;
    return true;
}

ZV_ON_REGISTER(ad_commands) {
    engine::ScenarioCommands::add({"ads", checkAds, [](engine::ScenarioContext&, const Args& a) {
                                       AdKit::setFill(a[0], a.size() == 3 ? a[1] : std::string(), a.back() == "ready");
                                   }});
    engine::ScenarioCommands::add({"video",
                                   [](const Args& a) -> std::string {
                                       AdOutcome o;
                                       if (a.size() != 1 || !outcomeOf(a[0], o)) return "needs video finish|skip|fail";
                                       return {};
                                   },
                                   [](engine::ScenarioContext& ctx, const Args& a) {
                                       AdOutcome o = AdOutcome::Failed;
                                       outcomeOf(a[0], o);
                                       if (!AdKit::endFullScreen(o))
                                           ctx.fail("a full-screen ad on screen to " + a[0], "no ad is shown");
                                   }});
}

}  // namespace

}  // namespace kits
