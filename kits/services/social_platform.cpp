// The game-services stand-in: state of the local user, journalled reports.
#include "kits/services/social_platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/core/registry.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "kits/services/main_queue.h"

namespace kits {

namespace {

// Held without a lock, so it belongs to the main thread. A map keeps the achievements list ordered
// by id.
struct State {
    bool authenticated = false;
    std::map<std::string, double> progress;  // by achievement id
};
State& state() {
    static State s;
    return s;
}

std::string percentText(double p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", p);
    return buf;
}

// Posts even when the result is already known, so the caller's code after the request runs before
// the continuation. An empty continuation posts nothing.
void answer(std::function<void(bool)> done, bool ok) {
    if (done) MainQueue::post([done = std::move(done), ok] { done(ok); });
}

ZV_ON_REGISTER(signin_settings) {
    engine::Settings::declare("services.signin", "ok", engine::SettingRule::oneOf({"ok", "failed"}));
}

}  // namespace

void SocialPlatform::authenticate(std::function<void(bool)> done) {
    // The setting is read at the request, but the signed-in state changes only when the queue is
    // drained. A report made right after this call, before that drain, still sees the old state.
    const std::string outcome = engine::Settings::get("services.signin", "ok");
    const bool ok = outcome == "ok";
    if (!ok && outcome != "failed")
        engine::Log::warn("services.signin is \"" + outcome + "\" (ok or failed); the sign-in fails");
    MainQueue::post([done = std::move(done), ok] {
        // Set before the continuation runs, so it can report scores at once. A failed attempt also
        // signs out a user who was signed in.
        state().authenticated = ok;
        engine::Journal::record(ok ? "signin ok" : "signin failed");
        if (done) done(ok);
    });
}

bool SocialPlatform::authenticated() { return state().authenticated; }

void SocialPlatform::reportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done) {
    // Both conditions must hold; the warning below names the missing sign-in first when both fail.
    const bool ok = state().authenticated && !board.empty();
    if (ok) engine::Journal::record("score " + board + " " + std::to_string(score));
    else engine::Log::warn("game services: score report to \"" + board + "\" refused (" +
                           (state().authenticated ? "no such leaderboard" : "not signed in") + ")");
    answer(std::move(done), ok);
}

void SocialPlatform::reportProgress(const std::string& id, double percent, std::function<void(bool)> done) {
    // An empty identifier names no achievement of the game: the platform refuses it.
    const bool ok = state().authenticated && !id.empty() && std::isfinite(percent);
    if (ok) {
        double& p = state().progress[id];
        // Stored progress is capped at 100 and never falls: after 40, a report of 150 stores 100,
        // and a later 30 leaves it at 100. The journal line keeps the reported number, here 150.
        p = std::max(p, std::min(percent, 100.0));
        engine::Journal::record("achievement " + id + " " + percentText(percent));
    } else {
        engine::Log::warn("game services: achievement report for \"" + id + "\" refused (" +
                          (state().authenticated ? "no such achievement" : "not signed in") + ")");
    }
    answer(std::move(done), ok);
}

void SocialPlatform::loadAchievements(std::function<void(std::vector<AchievementInfo>)> done) {
    std::vector<AchievementInfo> list;
    // The list is a snapshot taken at the request; progress reported before the answer arrives is
    // not in it. Signed out, the answer is an empty list rather than an error.
    if (state().authenticated)
        for (const auto& [id, p] : state().progress) list.push_back({id, p, p >= 100.0});
    if (done) MainQueue::post([done = std::move(done), list = std::move(list)] { done(list); });
}

void SocialPlatform::showLeaderboardUI() { engine::Journal::record("leaderboard shown"); }
void SocialPlatform::showAchievementsUI() { engine::Journal::record("achievements shown"); }

void SocialPlatform::reset() { state() = State{}; }

}  // namespace kits
