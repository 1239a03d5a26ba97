// Game services wrapper over the social platform stand-in.
#include "game/services/j_game_services.h"

#include <cstdint>

#include "engine/platform/log.h"
#include "game/common/instances.h"
#include "game/ads/j_ads.h"
#include "game/services/j_all_calls.h"

namespace game {

// Signs the player in through the platform's social interface and sends it scores and
// achievements. The answer to SignIn arrives in ProcessAuthentication, which on success asks for
// the achievement list and then tells the facade. Scores and unlocks are dropped silently while no
// player is authenticated, whereas the two show calls go straight to the platform.
void JGameServices::Awake() { instance = this; }

void JGameServices::SignIn() {
    // The answer may come after this object is destroyed, so the callback holds a Ref and does
    // nothing once it is empty.
    engine::Ref<JGameServices> self(this);
    kits::SocialPlatform::authenticate([self](bool ok) {
        if (auto* s = self.get()) s->ProcessAuthentication(ok);
    });
}

bool JGameServices::IsConnected() { return kits::SocialPlatform::authenticated(); }

void JGameServices::ProcessAuthentication(bool success) {
    if (!success) {
        engine::Log::info("Failed to authenticate");
        return;
    }
    engine::Log::info("Authenticated, checking achievements");
    engine::Ref<JGameServices> self(this);
    // The list is only counted for the log, so the facade call below does not depend on what it
    // holds.
    kits::SocialPlatform::loadAchievements([self](std::vector<kits::AchievementInfo> list) {
        if (auto* s = self.get()) s->ProcessLoadedAchievements(list);
    });
    // The sign-in screen waits for this to pay its credit and move on.
    callLive(&JAllCalls::CallBackSignInGoogle);
}

void JGameServices::ProcessLoadedAchievements(const std::vector<kits::AchievementInfo>& achievements) {
    if (achievements.empty()) engine::Log::info("Error: no achievements found");
    else engine::Log::info("Got " + std::to_string(achievements.size()) + " achievements");
}

void JGameServices::SubmitScore(int _score) {
    if (!IsConnected()) return;
    // No completion callback is passed, so a score the platform rejects leaves no trace here.
    kits::SocialPlatform::reportScore(static_cast<std::int64_t>(_score), JAds::googleLeaderBoardAndroidID(), nullptr);
}

void JGameServices::UnlockAchivements(int Ach_Index) {
    if (!IsConnected()) return;
    const std::vector<std::string> ids = JAds::googleAchievementIDs();
    // A negative index names no entry; it is refused like one past the end.
    if (Ach_Index < 0 || static_cast<std::size_t>(Ach_Index) >= ids.size()) {
        // Only a negative index is logged. With five ids, -1 warns and 5 returns silently; neither
        // reaches the platform.
        if (Ach_Index < 0) engine::Log::warn("UnlockAchivements: no achievement at index " + std::to_string(Ach_Index));
        return;
    }
    // The range check above makes the cast exact. Repeats are not filtered: a second call with the
    // same index sends the report again.
    kits::SocialPlatform::reportProgress(ids[static_cast<std::size_t>(Ach_Index)], 100.0, nullptr);
}

void JGameServices::ShowLeaderBoard() { kits::SocialPlatform::showLeaderboardUI(); }
void JGameServices::ShowAchivements() { kits::SocialPlatform::showAchievementsUI(); }

ZV_TYPE(JGameServices, engine::Behaviour) {
    t.staticField("instance", &JGameServices::instance);
    t.op("SignIn", &JGameServices::SignIn);
    t.query("IsConnected", &JGameServices::IsConnected);
    t.op("ProcessAuthentication", &JGameServices::ProcessAuthentication);
    t.op("SubmitScore", &JGameServices::SubmitScore);
    t.op("UnlockAchivements", &JGameServices::UnlockAchivements);
    t.op("ShowLeaderBoard", &JGameServices::ShowLeaderBoard);
    t.op("ShowAchivements", &JGameServices::ShowAchivements);
}

}  // namespace game
