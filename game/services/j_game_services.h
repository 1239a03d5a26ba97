// JGameServices: sign-in, leaderboard and achievements of the game-services platform, reached
// through the platform's social interface (kits/services/social_platform.h). Reached by the game
// only through the services facade. A successful sign-in is reported back to the facade's
// CallBackSignInGoogle, which pays the sign-in screen's one-time credit.
// Identifiers come from JAds (game/ads/j_ads.h): the leaderboard and the achievement list.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "kits/services/social_platform.h"

namespace game {

class JGameServices : public engine::Behaviour {
public:
    static inline engine::Ref<JGameServices> instance;

    void Awake() override;

    void SignIn();
    bool IsConnected();
    void ProcessAuthentication(bool success);
    void ProcessLoadedAchievements(const std::vector<kits::AchievementInfo>& achievements);
    void SubmitScore(int _score);
    void UnlockAchivements(int Ach_Index);
    void ShowLeaderBoard();
    void ShowAchivements();
};

}  // namespace game
