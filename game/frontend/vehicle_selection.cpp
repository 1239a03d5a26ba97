// The car menu's vehicle page: category tabs, browsing the 3D vehicles one by one, prices and the
// video counts, buying with coins, opening with a chain of rewarded videos, and starting the level.
// Part of Menu (menu.h); the popup is reached by name.
#include <limits>
#include <string>

#include "engine/platform/log.h"
#include "engine/tween/tween.h"
#include "game/common/instances.h"
#include "game/frontend/menu.h"
#include "game/frontend/page_tween.h"
#include "game/progress/game_data.h"
#include "game/rewards/pop_up_manager.h"
#include "game/services/j_all_calls.h"

namespace game {

namespace {

// Runs the vehicle page on top of the stored car mode, which selects one of three parallel sets of
// objects, prices and current index. Browsing, tab changes and purchases alter that state and then
// call CheckPlayerDetail, which redraws the vehicle, price, video count and lock panels from it.
// Vehicle numbers count from 1 and index the lists directly.
void setActive(engine::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

void setText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (engine::Text* p = t.get()) p->text = s;
}

void scaleLocal(const engine::Ref<engine::GameObject>& obj, float s) {
    if (engine::GameObject* g = obj.get())
        engine::Tween::scaleTo(g, engine::TweenParams{{"x", s}, {"y", s}, {"z", s}, {"islocal", true}, {"time", 0.25f},
                                                      {"delay", 0.0f}, {"easetype", kEaseInCirc}});
}

void scaleNow(const engine::Ref<engine::GameObject>& obj, float s) {
    if (engine::GameObject* g = obj.get()) g->transform.localScale = {s, s, s};
}

// Shows one panel with its elements popping in (or out) and sets the other panel's elements to
// nothing at once.
void showPanel(const engine::Ref<engine::GameObject>& shown, const engine::Ref<engine::GameObject>& hidden,
               const Menu::ObjList& tweened, const Menu::ObjList& cleared, float target) {
    setActive(shown.get(), true);
    setActive(hidden.get(), false);
    for (const auto& o : tweened) scaleLocal(o, target);
    // The other panel's elements drop to zero without a tween, so they grow from nothing when that
    // panel is next shown.
    for (const auto& o : cleared) scaleNow(o, 0);
}

}  // namespace

engine::GameObject* Menu::objectAt(const ObjList& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

// Returns a reference, so callers that assign or increment it change the category's own member.
// The mode-to-category mapping here must stay the same as in currentObjects and currentPrices, or
// a vehicle would be shown with another category's price.
int& Menu::currentIndex() {
    switch (GameData::GetCarMode()) {
        case 1: return indexRallycar;
        case 2: return indexRetroCar;
        default: return indexBike;
    }
}

const Menu::ObjList& Menu::currentObjects() {
    switch (GameData::GetCarMode()) {
        case 1: return rallyCars;
        case 2: return retroCars;
        default: return bikes;
    }
}

const std::vector<int>& Menu::currentPrices() {
    switch (GameData::GetCarMode()) {
        case 1: return priceIndex1;
        case 2: return priceIndex2;
        default: return priceIndex3;
    }
}

void Menu::resetIndexes() {
    // Numbers count from 1; anything outside the category's list shows its first vehicle.
    auto fit = [](int& index, const ObjList& list) {
        // The list size includes entry 0: with 11 entries, 1 to 10 are kept and 11 becomes 1. An
        // empty list also gives 1, which objectAt then answers with null.
        if (index < 1 || static_cast<std::size_t>(index) >= list.size()) index = 1;
    };
    fit(indexRetroCar, retroCars);
    fit(indexRallycar, rallyCars);
    fit(indexBike, bikes);
}

// Required videos minus those already stored: 5 required and 2 watched leave 3. A number outside
// watchNTime counts as 0 required, so the result can be zero or below.
int Menu::remainingVideos(int vehicleNo) const {
    int total = 0;
    if (vehicleNo >= 0 && static_cast<std::size_t>(vehicleNo) < watchNTime.size())
        total = watchNTime[static_cast<std::size_t>(vehicleNo)];
    return total - GameData::AlreadyWatchVideo(vehicleNo, "Car");
}

void Menu::showRemaining(int vehicleNo) { setText(watchToUnlockCarNText, std::to_string(remainingVideos(vehicleNo)) + "X"); }

// ---- at menu start -----------------------------------------------------------------------------

void Menu::SetCarIndex() {
    const int mode = GameData::GetCarMode();
    const int stored = GameData::GetVehicleNo();
    int& index = currentIndex();
    // The stored number is taken over even when it is out of range; the warning only reports it.
    // The next GetCurrentPlayerIndex or GetPrice call runs resetIndexes, which brings it back to
    // 1.
    index = stored;
    const ObjList& list = currentObjects();
    if (stored < 1 || static_cast<std::size_t>(stored) >= list.size())
        engine::Log::warn("Menu: stored vehicle " + std::to_string(stored) + " is not a vehicle of class " +
                          std::to_string(mode) + " (1 to " + std::to_string(list.empty() ? 0 : list.size() - 1) +
                          "); showing vehicle 1");
}

void Menu::SetCarMode() {
    // Entry 0 is the tab bar itself, shown for as long as the page is up; only the marks switch.
    for (std::size_t i = 1; i < tapType.size(); ++i) setActive(tapType[i].get(), false);
    // The mode doubles as the position of its mark, so a mode beyond the list lights none.
    setActive(objectAt(tapType, GameData::GetCarMode()), true);
}

int Menu::GetCurrentPlayerIndex() {
    resetIndexes();
    return currentIndex();
}

int Menu::GetPrice() {
    resetIndexes();
    // After resetIndexes the index is at least 1, so the cast below cannot wrap and only the upper
    // bound needs a check.
    const int index = currentIndex();
    const std::vector<int>& prices = currentPrices();
    if (static_cast<std::size_t>(index) >= prices.size()) {
        // Never sell a vehicle cheaply because its price is missing.
        engine::Log::warn("Menu: no price for vehicle " + std::to_string(index) + " of class " +
                          std::to_string(GameData::GetCarMode()));
        return std::numeric_limits<int>::max();
    }
    return prices[static_cast<std::size_t>(index)];
}

// ---- the page ----------------------------------------------------------------------------------

void Menu::TweenPlayerSelection() {
    showOnly("PlayerSelection");
    if (engine::Animator* a = fadeObj.get()) a->SetBool("In", false);
    setActive(objectAt(tapType, 0), true);
    startRoutine(ShowAd("upgrade", 1, 1.45f), "ShowAd upgrade");
    setActive(defaultCar.get(), false);
    if (engine::GameObject* c = cam.get())
        if (auto* a = c->getComponent<engine::Animator>()) a->SetInteger("Index", 1);
    currentPage = "PlayerSelection";
    scaleLocal(nextPlayerBtn, 1);
    scaleLocal(playAtPlayerSelection, 1);
    scaleLocal(prePlayerBtn, 1);
    // Comes last because it picks the lock or unlock panel and starts growing its elements to full
    // size.
    CheckPlayerDetail();
}

void Menu::DeTweenPlayerSelection() {
    hidden("PlayerSelection");
    if (engine::Animator* a = fadeObj.get()) a->SetBool("In", true);
    setActive(objectAt(tapType, 0), false);
    if (engine::GameObject* c = cam.get())
        if (auto* a = c->getComponent<engine::Animator>()) a->SetInteger("Index", 0);
    scaleLocal(nextPlayerBtn, 0);
    scaleLocal(prePlayerBtn, 0);
    scaleLocal(playAtPlayerSelection, 0);
    // Follows the vehicle stored when the menu started, not the one shown.
    if (GameData::IsVehicleUnlock(currentPlayerIndex, GameData::GetCarMode()))
        showPanel(unlockItem, lockItem, unlockSubItem, lockSubItem, 0);
    else
        showPanel(lockItem, unlockItem, lockSubItem, unlockSubItem, 0);
}

void Menu::OnPlayerSelectionClose() {
    DeTweenPlayerSelection();
    // The delay outlasts the 0.25 s shrink started above, so the elements are gone before the
    // level page comes in.
    invoke<&Menu::TweenLevelSelection>(0.465f);
}

// The common refresh after a change of vehicle, category or ownership. It switches the current
// vehicle on but hides none, so callers that move to another vehicle must hide the old one first.
void Menu::CheckPlayerDetail() {
    SetPlayerButtons();
    const int mode = GameData::GetCarMode();
    const int n = GetCurrentPlayerIndex();
    if (mode == 1) setActive(objectAt(rallyCars, n), true);
    else if (mode == 2) setActive(objectAt(retroCars, n), true);
    else if (mode == 3) setActive(objectAt(bikes, n), true);
    setText(priceText, std::to_string(GetPrice()));
    watchCount = remainingVideos(n);
    showRemaining(n);
}

void Menu::SetPlayerButtons() {
    const int mode = GameData::GetCarMode();
    // Retro cars open once level 5 is reached or a top vehicle of another category is owned.
    if (mode == 2 && !GameData::IsLevelUnlock(5, 1) && !GameData::IsVehicleUnlock(10, 3) &&
        !GameData::IsVehicleUnlock(10, 1)) {
        setActive(messagePlayerUnlock.get(), true);
        setActive(unlockItem.get(), false);
        setActive(lockItem.get(), false);
        return;
    }
    setActive(messagePlayerUnlock.get(), false);
    if (GameData::IsVehicleUnlock(GetCurrentPlayerIndex(), mode))
        showPanel(unlockItem, lockItem, unlockSubItem, lockSubItem, 1);
    else
        showPanel(lockItem, unlockItem, lockSubItem, unlockSubItem, 1);
}

// ---- browsing and categories -----------------------------------------------------------------

void Menu::OnNextPlayer() {
    if (!ClickCheck()) return;
    const int mode = GameData::GetCarMode();
    const int highest = highestVehicle(mode);
    // Browsing stops at the last vehicle instead of wrapping round, and a highest number of 0
    // allows no step at all.
    if (highest == 0 || currentIndex() >= highest) return;
    // Hiding has to precede the increment: afterwards the index would name the next vehicle, and
    // the old one would stay visible.
    setActive(objectAt(rallyCars, indexRallycar), false);
    setActive(objectAt(retroCars, indexRetroCar), false);
    setActive(objectAt(bikes, indexBike), false);
    ++currentIndex();
    CheckPlayerDetail();
}

void Menu::OnPrePlayer() {
    if (!ClickCheck()) return;
    // This refers to the category's member itself, so the decrement below moves the page's index.
    // Below 2 there is no earlier vehicle, as entry 0 is not one.
    int& index = currentIndex();
    if (index < 2) return;
    setActive(objectAt(rallyCars, indexRallycar), false);
    setActive(objectAt(retroCars, indexRetroCar), false);
    // Comparing addresses tells whether the index being browsed is the one for bikes.
    if (&index == &indexBike) setActive(objectAt(bikes, indexBike), false);
    --index;
    CheckPlayerDetail();
}

void Menu::OnTapCars(int mode) {
    if (!ClickCheck()) return;
    // Checked before anything is stored, since the lookup switches would treat an unknown mode as
    // bikes.
    if (mode < 1 || mode > 3) {
        engine::Log::warn("Menu.OnTapCars: vehicle class " + std::to_string(mode) + " is not 1, 2 or 3");
        return;
    }
    setActive(objectAt(rallyCars, indexRallycar), false);
    if (static_cast<std::size_t>(indexRetroCar) < retroCars.size()) setActive(objectAt(retroCars, indexRetroCar), false);
    setActive(objectAt(bikes, indexBike), false);
    // The mode is stored before the two calls below because both read it back. Each category keeps
    // its own index, so returning to a tab shows the vehicle last viewed there.
    GameData::SetCarMode(mode);
    SetCarMode();
    CheckPlayerDetail();
}

// ---- opening a vehicle -----------------------------------------------------------------------

void Menu::BuyCarusingCoins() {
    // Payment comes first and the unlock depends on its result, so a refused payment changes no
    // ownership. GetPrice and GetCurrentPlayerIndex both fit the index first and therefore refer
    // to the same vehicle.
    if (GameData::SpendCoins(GetPrice())) {
        GameData::UnLockVehicle(GetCurrentPlayerIndex(), GameData::GetCarMode());
        CheckPlayerDetail();
        popUp(TypeOfButton::yesNo, TypeOfMessage::playerIsUnlock_Succ);
    } else {
        popUp(TypeOfButton::yesNo, TypeOfMessage::insufficentCoins);
    }
}

void Menu::OnWatchToUnlockCar() {
    rewardFor = "Car";
    if (auto* f = JAllCalls::instance.get()) f->GiveRewards();
    const int n = GetCurrentPlayerIndex();
    // Recomputed from the stored count, so a chain taken up again continues from the videos
    // already watched for this vehicle.
    watchCount = remainingVideos(n);
    showRemaining(n);
    popUp(TypeOfButton::retry, TypeOfMessage::pleaseWait);
}

void Menu::carVideoPaid() {
    const int n = GetCurrentPlayerIndex();
    ++watchCount_;
    // The vehicle's own stored count decides (the last video opens it and is not stored), so a
    // chain broken off for another vehicle does not shorten this one.
    if (remainingVideos(n) > 1) {
        GameData::SetAlreadyWatchVideo(n, GameData::AlreadyWatchVideo(n, "Car") + 1, "Car");
        invoke<&Menu::ShowRewardVideo>(0.5f);
    } else {
        // The open pop-up is closed before the success message is put up, and the vehicle is
        // unlocked before CheckPlayerDetail so that the refresh shows the unlock panel.
        callLive(&PopUpManager::OnClosePopUP);
        GameData::UnLockVehicle(n, GameData::GetCarMode());
        rewardFor.clear();
        popUp(TypeOfButton::yesNo, TypeOfMessage::playerIsUnlock_Succ);
        watchCount_ = 0;
        CheckPlayerDetail();
    }
    showRemaining(n);
}

void Menu::OnPlayAt_Player() {
    if (!ClickCheck()) return;
    const int n = GetCurrentPlayerIndex();
    // A locked vehicle can be viewed but not driven; the press then ends without storing anything.
    if (!GameData::IsVehicleUnlock(n, GameData::GetCarMode())) return;
    // Stored before loading starts; SetCarIndex reads the same number back when it sets the menu's
    // index.
    GameData::SetVehicleNo(n);
    DeTweenPlayerSelection();
    StartLoadGame();
}

}  // namespace game
