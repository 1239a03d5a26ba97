// First-run defaults: level 1, sound and music on, and the due times of the timed rewards.
#include "game/progress/pref_set_up_manager.h"

#include "engine/time/time.h"
#include "game/progress/game_data.h"

namespace game {

namespace {
constexpr const char* kSetUpKeys[] = {"videoDiamondTime", "videoMovesTime", "RateTime", "RentGun", "CurrentLiveTime",
                                      "FreeLootNextTime", "DailyReward", "TrainingNextTime", "FreePowerNextTime",
                                      "FreeCoinsNextTime", "FreeGemsNextTime", "DailyChallengeNextTime",
                                      "VipSessionEnd", "CarSessionEnd"};
struct Offset {
    const char* key;
    int hours;
};
constexpr Offset kOffsets[] = {{"Bonus1NextTime", 0}, {"Bonus2NextTime", 24}, {"VipSession", 38},
                               {"CarSession", 8},     {"Bonus3NextTime", 48}, {"Bonus4NextTime", 72}};
}  // namespace

void PrefSetUpManager::Awake() {
    // The splash reads the progress first: the progress store's time mark starts here.
    GameData::touch();
    if (prefInt("FirstTime") > 0) return;
    setPrefInt("FirstTime", 1);
    setPrefInt("Level", 1);
    nextTime = engine::DeviceClock::now();
    const std::string at = engine::DeviceClock::format(nextTime);
    for (const char* key : kSetUpKeys) setPrefText(key, at);
    // Each offset key reads the clock again.
    for (const Offset& o : kOffsets)
        setPrefText(o.key, engine::DeviceClock::format(engine::DeviceClock::now() + std::int64_t(o.hours) * 3600));
    setPrefText("Sound", "On");
    setPrefText("Music", "On");
}

ZV_TYPE(PrefSetUpManager, engine::Behaviour) {}

}  // namespace game
