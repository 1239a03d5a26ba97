// The daily reward panel: showing the calendar once, claiming once, scaling in and out.
#include "game/rewards/daily_reward.h"

#include "engine/anim/animator.h"
#include "engine/platform/log.h"
#include "engine/tween/tween.h"
#include "game/common/instances.h"
#include "game/frontend/menu_zevrando.h"
#include "game/progress/game_data.h"

namespace game {

namespace {
// Runs one showing and one claim of a daily reward per object. GainSomethingByTime lights the
// current day's button and scales the panel in; a claim, by button through OnClaimReward or by
// delay through AnimateToUP, ends in ClaimedNow, which moves the stored day on and scales the
// panel out. The flags isLoadedPanel and isClaimed are raised here and not lowered, which is what
// makes repeated calls harmless.
constexpr engine::EaseType kEaseInCirc = engine::EaseType::easeInCirc;

void scalePanel(engine::GameObject* g, float to) {
    engine::Tween::scaleTo(g, engine::TweenParams{{"x", to}, {"y", to}, {"z", to}, {"islocal", true}, {"time", 0.25f},
                                                  {"delay", 0.12f}, {"easetype", kEaseInCirc}});
}

void setAnimation(engine::Button* b, bool on) {
    if (auto* a = b->getComponent<engine::Animation>()) a->setEnabled(on);
}
}  // namespace

int DailyReward::GetDay() { return prefInt("GameDay", 1); }

// Wraps the cycle at its upper end: 4 is stored as 4, while 5 is stored as 1. Values below 1 pass
// through and are dealt with by currentDay when read.
void DailyReward::SetDay(int day) { setPrefInt("GameDay", day <= kDays ? day : 1); }

int DailyReward::currentDay() const {
    const int day = GetDay();
    if (day >= 1 && day <= kDays) return day;
    // The store is left as it is. The next claim counts on from the returned 1 and so writes 2.
    engine::Log::warn("DailyReward: \"GameDay\" holds " + std::to_string(day) + ", not a day of 1 to 4; day 1 is shown");
    return 1;
}

void DailyReward::GainSomethingByTime() {
    if (isLoadedPanel) return;
    isLoadedPanel = true;

    // Every button and symbol is switched off first, so whatever state the scene left them in,
    // only the current day's pair can end up on.
    for (std::size_t i = 0; i < claimButton.size(); ++i) {
        if (engine::Button* b = claimButton[i].get()) {
            b->interactable = false;
            setAnimation(b, false);
        }
        if (i < todaySymbol.size())
            if (engine::GameObject* s = todaySymbol[i].get()) s->SetActive(false);
    }
    // The day is used as the index without subtracting 1, so day 4 needs lists of five entries.
    // Each list is checked on its own, since their lengths may differ.
    const std::size_t day = static_cast<std::size_t>(currentDay());
    if (day < claimButton.size()) {
        if (engine::Button* b = claimButton[day].get()) {
            b->interactable = true;
            setAnimation(b, true);
        }
    } else {
        engine::Log::warn("DailyReward: no claim button for day " + std::to_string(day));
    }
    if (day < todaySymbol.size())
        if (engine::GameObject* s = todaySymbol[day].get()) s->SetActive(true);

    if (engine::GameObject* p = panel.get()) {
        p->SetActive(true);
        scalePanel(p, 1.0f);
    }
}

void DailyReward::OnClaimReward(int coins) {
    // The coin counters on screen follow the new balance (GameData refreshes them).
    if (ClaimedNow()) GameData::AddCoins(coins);
    callLive(&MenuZevrando::OnClaimDailyReward);
}

bool DailyReward::ClaimedNow() {
    if (isClaimed) return false;
    // Raised before the message and the menu call below, so a claim that comes back in through
    // either of them returns false.
    isClaimed = true;
    // Stored before the label is asked for its next period. On day 4 this passes 5, which SetDay
    // turns into 1.
    SetDay(currentDay() + 1);
    gameObject()->SendMessage("StartNextTime");
    callLive(&MenuZevrando::OnClaimDailyReward);
    // The panel stays active at scale 0.
    if (engine::GameObject* p = panel.get()) scalePanel(p, 0.0f);
    return true;
}

// Discards the result of ClaimedNow, so this path adds no coins itself. If the button was used
// during the second of waiting, the call does nothing.
engine::Routine DailyReward::ClaimAfterASecond() {
    co_await engine::WaitForSeconds{1.0f};
    ClaimedNow();
}

void DailyReward::AnimateToUP() { startRoutine(ClaimAfterASecond(), "AnimateToUP"); }

ZV_TYPE(DailyReward, engine::Behaviour) {
    t.field("panel", &DailyReward::panel);
    t.field("claimButton", &DailyReward::claimButton);
    t.field("todaySymbol", &DailyReward::todaySymbol);
    t.field("isClaimed", &DailyReward::isClaimed);
    t.field("isLoadedPanel", &DailyReward::isLoadedPanel);
    t.staticOp("GetDay", &DailyReward::GetDay);
    t.staticOp("SetDay", &DailyReward::SetDay);
    t.op("GainSomethingByTime", &DailyReward::GainSomethingByTime);
    t.op("OnClaimReward", &DailyReward::OnClaimReward);
    t.op("ClaimedNow", &DailyReward::ClaimedNow);
    t.op("AnimateToUP", &DailyReward::AnimateToUP);
}

}  // namespace game
