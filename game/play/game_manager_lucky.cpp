// The level controller's minutes reward and lucky boxes after a level.
#include "game/play/game_manager.h"

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/play/game_manager_common.h"
#include "game/progress/game_data.h"
#include "game/services/j_all_calls.h"

namespace game {

using engine::GameObject;
using engine::Log;
using engine::Tween;
using engine::TweenParams;
using engine::Vec3;

using namespace gm;

// ---- minutes reward and lucky boxes -------------------------------------------------------------

void GameManager::CheckForLuckyPanelElseLoadMenu() {
    // A reward page that is still set is closed first, because both ways out of here leave it
    // behind.
    if (PageTween* p = failedRewardPage.get()) p->DeTweenPage();
    // The failed page leads straight to the menu even when the lucky panel is allowed.
    if (!canShowLuckyPanel || currentPage == "LevelFailed") {
        startRoutine(LoadMenu(), "LoadMenu");
        return;
    }
    if (JAllCalls* f = facade()) f->HideAll();
    ShowBanner();
    // The boxes are shuffled while the panel is not yet activated here, so the swap is done before
    // the panel bounces in.
    SwipeTheLuckyBoxes();
    if (GameObject* lp = luckyPanel.get()) {
        lp->SetActive(true);
        moveLocal(lp, {0, 0, 0}, 1, 0, kEaseBounce);
    }
}

// Deals the three boxes over the places they already hold. A box keeps its number and its reward;
// only where it stands changes.
void GameManager::SwipeTheLuckyBoxes() {
    GameObject* box[3] = {at(luckyBoxes, 1), at(luckyBoxes, 2), at(luckyBoxes, 3)};
    if (!box[0] || !box[1] || !box[2]) {
        Log::warn("GameManager: the lucky panel needs boxes 1 to 3; they stay where they are");
        return;
    }
    // The places are copied before a box is moved; otherwise the second box could read a place the
    // first had already overwritten.
    Vec3 p[3] = {box[0]->transform.localPosition, box[1]->transform.localPosition, box[2]->transform.localPosition};
    // The order holds box numbers from 1, hence the minus one below. With {3, 1, 2}, box 1 goes to
    // box 3's old place, box 2 to box 1's and box 3 to box 2's.
    std::array<int, 3> order = LuckyOrder(engine::Random::range(1, 7));
    for (int i = 0; i < 3; ++i) box[i]->transform.localPosition = p[order[static_cast<std::size_t>(i)] - 1];
}

void GameManager::ShowRewards(int currentNo) {
    // One pick per panel, and only boxes 1 to 3 exist.
    if (currentNo < 1 || currentNo > 3 || luckyNo != 0) return;
    // Besides blocking a second pick, this number tells OnLucky and OnUnlucky which box's content
    // to work on.
    luckyNo = currentNo;
    if (GameObject* r = at(rewardNo, currentNo)) r->SetActive(true);
    // Box 3 is the losing one. Since SwipeTheLuckyBoxes moved it, its number says nothing about
    // where the player saw it.
    if (currentNo == 3) {
        startRoutine(ShowLuckyReward(), "ShowLuckyReward");
        return;
    }
    for (int k = 1; k <= 3; ++k)
        if (k != currentNo)
            if (GameObject* b = at(luckyBoxes, k)) b->SetActive(false);
    if (GameObject* b = at(luckyBoxes, currentNo)) {
        // Without a middle marker the target is the box's own place, so the tween leaves it there.
        // The positions are local, so marker and box must share a parent space.
        Vec3 mid = middlePos.get() ? middlePos->transform.localPosition : b->transform.localPosition;
        Tween::moveTo(b, TweenParams{{"x", mid.x}, {"y", mid.y}, {"islocal", true}, {"time", 1.0f}, {"delay", 0.25f},
                                     {"easetype", kEaseBounce}});
    }
    for (auto& g : luckyBtns) setActive(g, true);
}

// Opens the boxes one by one after a losing pick: at about 1.1, 1.65 and 2.2 seconds, with the
// buttons following at 3.2.
engine::Routine GameManager::ShowLuckyReward() {
    co_await engine::WaitForSeconds{0.55f};
    for (int k = 1; k <= 3; ++k) {
        co_await engine::WaitForSeconds{0.55f};
        if (GameObject* x = at(exploder, k)) x->SendMessage("ExplodeNow");
        if (GameObject* r = at(rewardNo, k)) r->SetActive(true);
    }
    co_await engine::WaitForSeconds{1.0f};
    for (auto& g : unluckyBtns) setActive(g, true);
    setText(textForBetterThenNExtTime, "Better Luck Next Time");
}

namespace {
// Only the text component is switched off, so the rest of the content stays visible while it is
// scaled.
void hideBoxText(GameObject* content) {
    if (!content) return;
    if (auto* t = content->getComponentInChildren<engine::Text>(true)) t->setEnabled(false);
}
}  // namespace

void GameManager::OnLucky() {
    GameObject* content = at(rewardNo, luckyNo);
    hideBoxText(content);
    scaleTo(content, {100, 100, 100}, 3, 0, kEaseLinear);
    if (GameObject* t = titeLuckyPanel.get())
        Tween::moveTo(t, TweenParams{{"y", 470.0f}, {"islocal", true}, {"time", 1.0f}, {"delay", 0.0f}, {"easetype", kEaseBounce}});
    if (GameObject* b = bottomTextLuckyPanel.get())
        Tween::moveTo(b, TweenParams{{"y", -470.0f}, {"islocal", true}, {"time", 1.0f}, {"delay", 0.0f}, {"easetype", kEaseBounce}});
    DisableLuckButtons();
    startRoutine(LoadMenu(), "LoadMenu");
}

void GameManager::OnUnlucky() {
    hideBoxText(at(rewardNo, luckyNo));
    // The scaling is applied to the parent of a box, so whatever else hangs under that parent
    // shrinks with it.
    for (int k = 1; k <= 3; ++k)
        if (GameObject* b = at(luckyBoxes, k))
            if (GameObject* parent = b->parent()) scaleTo(parent, {0, 0, 0}, 0.2f, 0, kEaseLinear);
    startRoutine(LoadMenu(), "LoadMenu");
}

void GameManager::DisableLuckButtons() {
    for (auto& g : luckyBtns) setActive(g, false);
    for (auto& g : unluckyBtns) setActive(g, false);
}

void GameManager::OnClaim10Min() {
    // Pays once per offer: a second press must not pay again.
    if (!minutesOffered_) return;
    minutesOffered_ = false;
    if (JAllCalls* f = facade()) f->HideAll();
    GameData::AddCoins(kMinutesCoins);
    // The coins are already booked here; the routine only shows them and then leads on to the
    // lucky panel or the menu.
    startRoutine(AnimateCoins(), "AnimateCoins");
}

void GameManager::XCoinsClaim() {
    if (JAllCalls* f = facade()) f->HideAll();
    // The reason is stored before GiveRewards is called, so it is in place while that call runs.
    rewardFor = "XCoins";
    if (JAllCalls* f = facade()) f->GiveRewards();
}

engine::Routine GameManager::AnimateCoins() {
    setActive(coinsAnimationPack, true);
    co_await engine::WaitForSeconds{1.0f};
    // The slide needs 0.75 seconds with its delay, but nothing waits for it: the next step starts
    // while the panel is still leaving.
    moveLocal(minutesRewards.get(), {0, -kPanelAway, 0}, 0.5f, 0.25f, kEaseLinear);
    CheckForLuckyPanelElseLoadMenu();
}

}  // namespace game
