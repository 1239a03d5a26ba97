// Stand-in of the game-services platform as the engine's social interface offers it: a local user
// that authenticates, score and achievement-progress reports, the achievements list and the
// platform's own leaderboard and achievements screens.
// Answers arrive on the main thread on the frame after the request (kits/services/main_queue.h).
// The sign-in outcome is the setting services.signin ("ok" or "failed"). Effects are journalled:
//   signin ok | signin failed, score <leaderboard id> <value>, achievement <id> <percent>,
//   leaderboard shown, achievements shown.
// Reports made while signed out are refused (answer false) and leave no journal line.
// Depends on engine/platform (settings, log, journal).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kits {

struct AchievementInfo {
    std::string id;
    double percentCompleted = 0;
    bool completed = false;
};

class SocialPlatform {
public:
    static void authenticate(std::function<void(bool success)> done);
    static bool authenticated();

    static void reportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done);
    static void reportProgress(const std::string& achievementId, double percent, std::function<void(bool)> done);
    // The achievements the local user has made progress on.
    static void loadAchievements(std::function<void(std::vector<AchievementInfo>)> done);

    static void showLeaderboardUI();
    static void showAchievementsUI();

    // Signs the local user out and forgets the progress (a fresh device).
    static void reset();
};

}  // namespace kits
