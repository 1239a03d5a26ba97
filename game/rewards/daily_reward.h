// DailyReward: the panel of day buttons of a four-day cycle. It opens once when the timed reward
// label on its object says the reward is due ("GainSomethingByTime"), pays the claimed day's
// coins (the amount is the claim button's argument) and asks the label for the next period
// ("StartNextTime"). The calendar position is the store key "GameDay".
// Depends on engine/core, engine/ui, engine/anim (the buttons' animation), engine/tween,
// game/progress (store, coins); the bike and car menus are told by name (game/common/instances.h).
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/routine/routine.h"
#include "engine/ui/ui.h"

namespace game {

class DailyReward : public engine::Behaviour {
public:
    static constexpr int kDays = 4;

    engine::Ref<engine::GameObject> panel;
    // Indexed by the day number 1 to 4; entry 0 is never the current day.
    std::vector<engine::Ref<engine::Button>> claimButton;
    std::vector<engine::Ref<engine::GameObject>> todaySymbol;
    bool isClaimed = false;
    bool isLoadedPanel = false;

    static int GetDay();
    static void SetDay(int day);

    void GainSomethingByTime();
    void OnClaimReward(int coins);
    // True when this call claimed the day (nothing was claimed on this object before).
    bool ClaimedNow();
    void AnimateToUP();

private:
    // The stored day when it is one of 1 to 4; anything else is shown (and claimed) as day 1.
    int currentDay() const;
    engine::Routine ClaimAfterASecond();
};

}  // namespace game
