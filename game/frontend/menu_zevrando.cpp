// The bike menu: pages by page tweens, the bike list, levels as texts, one back button.
#include "game/frontend/menu_zevrando.h"

#include <array>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/platform/settings.h"
#include "engine/scene_io/scene_io.h"
#include "game/frontend/audio_settings_music.h"
#include "game/progress/game_data.h"
#include "game/rewards/pop_up_manager.h"
#include "game/services/j_all_calls.h"

namespace game {

namespace {

// A page's own ad request passes the first pair, while the menu placement asked for by
// ShowAdvanceAd passes the longer second pair. Both reach the facade unchanged as the two float
// arguments of ShowAdAt.
constexpr float kPageAdMin = 0.5f, kPageAdMax = 0.8f;
constexpr float kMenuAdMin = 2.0f, kMenuAdMax = 2.45f;

// Starts the tween only and leaves pagesUp_ alone. The coin panel and the loading page are moved
// with this directly, because they may stand beside any of the five pages.
void in(const engine::Ref<PageTween>& p) {
    if (PageTween* x = p.get()) x->TweenPage();
}
void out(const engine::Ref<PageTween>& p) {
    if (PageTween* x = p.get()) x->DeTweenPage();
}
void setActive(const engine::Ref<engine::GameObject>& g, bool on) {
    if (engine::GameObject* o = g.get()) o->SetActive(on);
}
JAllCalls* facade() { return JAllCalls::instance.get(); }

// Bounds-checked lookup: a negative or too large index gives null instead of undefined behaviour.
// The pointer aims into the list itself, so it must not be kept across a change to that vector.
template <class T>
const T* entry(const std::vector<T>& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? &list[static_cast<std::size_t>(i)] : nullptr;
}

// A bike without a value in the table gets an empty bar; returning early instead would leave the
// previous bike's rating on screen.
void fill(const engine::Ref<engine::Image>& img, const std::vector<float>& values, int i) {
    engine::Image* x = img.get();
    if (!x) return;
    const float* v = entry(values, i);
    x->fillAmount = v ? *v : 0.0f;
}

// The scene "Menu" is carried by the car menu's file unless the setting game.menu says "bike".
std::string menuSceneFile(const std::string& sceneName) {
    // An empty result means no replacement file, so other scene names and the car menu pass
    // through here untouched. Only "Menu" together with the setting "bike" is redirected, to
    // "MenuZevrando".
    if (sceneName != "Menu") return {};
    const std::string menu = engine::Settings::get("game.menu", "car");
    if (menu == "bike") return "MenuZevrando";
    if (menu != "car") {
        // The static flag outlives the call, so a bad setting is reported once per run and not
        // again at each later resolve of the menu scene.
        static bool told = false;
        if (!told) engine::Log::warn("game.menu is \"" + menu + "\", neither \"car\" nor \"bike\"; the car menu is used");
        told = true;
    }
    return {};
}

ZV_ON_REGISTER(menu_settings) {
    engine::Settings::declare("game.menu", "car", engine::SettingRule::oneOf({"car", "bike"}));
}

}  // namespace

// Hands menuSceneFile to the scene loader, which is how the bike menu can stand in for "Menu"
// without the callers of loadScene knowing about it.
ZV_ENGINE_MODULE(bike_menu_scene) { engine::SceneIO::setSceneFileResolver(menuSceneFile); }

// Picks the first page from the stored origin: "Com" opens level selection with the coin panel,
// anything else opens the main menu and counts as a showing for the ad choice. Currentpage must be
// set in both branches, since StoreClick and BackButn decide by that string alone.
void MenuZevrando::Start() {
    instance = this;
    GameData::listenToCoins(this);
    // The page shown is the current page: the store and back go from it.
    if (GameData::GetComeFrom() == "Com") {
        pageIn(levelSelectionPage);
        in(currencyPanel);
        Currentpage = "LevelSelection";
        CheckLevelSelection();
    } else {
        ShowAdvanceAd();
        pageIn(menuPage);
        Currentpage = "Menu";
    }
    // Must come after the test above, which reads the old value. Resetting it here makes the next
    // start open the main menu unless something stores "Com" again.
    GameData::SetComeFrom("Menu");
    // Also fills the level texts, through CheckLevelSelection, so they are right even when the
    // main menu is the first page.
    UpdateCurency();
    DisableAllBikes();
    if (JAllCalls* f = facade()) f->HideBanner();
    CheckBgMusic();
}

void MenuZevrando::CheckBgMusic() { MusicOnOff::applyTo(menuBg.get()); }

// ---- small operations ----

std::array<engine::Ref<PageTween>*, 5> MenuZevrando::pages() {
    return {&menuPage, &settingsPage, &storepage, &levelSelectionPage, &bikeSelaction};
}

// Pages are recognised by address, so the argument has to be one of the five members and not a
// copy. With the menu up (pagesUp_ = 1), pageIn(storepage) sends the menu out, which clears bit 0,
// then sets bit 2, leaving pagesUp_ = 4. The outgoing tweens are started before the incoming one.
void MenuZevrando::pageIn(engine::Ref<PageTween>& page) {
    const auto all = pages();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] != &page && (pagesUp_ & (1u << i))) pageOut(*all[i]);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == &page) pagesUp_ |= 1u << i;
    in(page);
}

// Clears the bit and starts the out tween whether or not the bit was set. Clearing matters because
// pageIn would otherwise send the same page out again later.
void MenuZevrando::pageOut(engine::Ref<PageTween>& page) {
    const auto all = pages();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == &page) pagesUp_ &= ~(1u << i);
    out(page);
}

void MenuZevrando::ButtonClip() {
    if (engine::AudioSource* s = buttonClick.get()) s->Play();
}

// Runs on every coin notification as well as from Start and the daily reward. The level texts are
// refreshed along with the coins, so this is enough after any change to the stored progress.
void MenuZevrando::UpdateCurency() {
    if (engine::Text* t = CoinText.get()) t->text = std::to_string(GameData::GetCoins());
    CheckLevelSelection();
}

void MenuZevrando::CheckLevelSelection() {
    // The index in levelsNo is the level number itself, so entry 3 reads "Level 3" or "Locked".
    // Empty entries are skipped without shifting the numbers of those behind them.
    for (std::size_t i = 0; i < levelsNo.size(); ++i) {
        engine::Text* t = levelsNo[i].get();
        if (!t) continue;
        const int level = static_cast<int>(i);
        t->text = GameData::IsLevelUnlock(level, kBikeMode) ? "Level " + std::to_string(level) : "Locked";
    }
}

// Hides the browsable bikes only; mainbike, the one shown with the main menu, is switched
// separately by LevelClick and BackButn.
void MenuZevrando::DisableAllBikes() {
    for (const auto& b : bikes) setActive(b, false);
}

void MenuZevrando::OnClaimDailyReward() { UpdateCurency(); }

// ---- ads and services ----

engine::Routine MenuZevrando::ShowAd(std::string at, float xval, float yval) {
    co_await engine::WaitForSeconds{0.0f};
    if (JAllCalls* f = facade()) f->ShowAdAt(at, xval, yval);
}

// Names the routine after its placement, for example "ShowAd store", so requests for different
// pages run under different names.
void MenuZevrando::request(const char* at) {
    startRoutine(ShowAd(at, kPageAdMin, kPageAdMax), std::string("ShowAd ") + at);
}

void MenuZevrando::ShowAdvanceAd() {
    // The counter is read before it is raised: the first showing (0) asks for the big ad, the next
    // three (1 to 3) for the "menu" placement, and from 4 on the big ad again. It is static, so
    // reloading the scene does not restart the sequence.
    if (countSBig >= 1 && countSBig <= 3) startRoutine(ShowAd("menu", kMenuAdMin, kMenuAdMax), "ShowAd menu");
    else ShowCBigAd();
    ++countSBig;
}

void MenuZevrando::ShowCBigAd() {
    if (JAllCalls* f = facade()) f->ShowBigAd();
}
void MenuZevrando::OnRate() {
    if (JAllCalls* f = facade()) f->OnRate();
}
void MenuZevrando::OnMoreGame() {
    if (JAllCalls* f = facade()) f->ShowMoreGames();
}
void MenuZevrando::OnLeaderBoard() {
    if (JAllCalls* f = facade()) f->ShowLeaderboard();
}
void MenuZevrando::OnAchievements() {
    if (JAllCalls* f = facade()) f->ShowAchivements();
}
void MenuZevrando::ShowBanner() {
    if (JAllCalls* f = facade()) f->ShowBanner();
}
void MenuZevrando::HideBanner() {
    if (JAllCalls* f = facade()) f->HideBanner();
}

// ---- pages ----

void MenuZevrando::PlayAtMenu() {
    ButtonClip();
    pageOut(menuPage);
    pageIn(levelSelectionPage);
    in(currencyPanel);
    Currentpage = "LevelSelection";
    request("levelSel");
    CheckLevelSelection();
}

void MenuZevrando::SettingAtMenu() {
    ButtonClip();
    pageOut(menuPage);
    pageIn(settingsPage);
    in(currencyPanel);
    Currentpage = "Settings";
    request("settings");
}

// Remembers where the player came from in Lastpage, which BackButn reads when the store is closed.
// The chain sends out whichever page Currentpage names.
void MenuZevrando::StoreClick() {
    ButtonClip();
    // Without this return a second click would store "Store" as the last page, and back would then
    // close the store with no page to open in its place.
    if (Currentpage == "Store") return;
    Lastpage = Currentpage;
    if (Currentpage == "Menu") pageOut(menuPage);
    else if (Currentpage == "LevelSelection") pageOut(levelSelectionPage);
    else if (Currentpage == "Settings") pageOut(settingsPage);
    else if (Currentpage == "BikeSelection") pageOut(bikeSelaction);
    Currentpage = "Store";
    request("store");
    pageIn(storepage);
    in(currencyPanel);
}

void MenuZevrando::LevelClick(int levelNo) {
    ButtonClip();
    // Tested before anything is changed, so a click on a locked level plays the sound but keeps
    // the stored level and the page as they were.
    if (!GameData::IsLevelUnlock(levelNo, kBikeMode)) return;
    // The menu's bike has to go before CheckBikeSelection switches on the selected one, or both
    // would be visible. It returns only when level selection is left for the menu.
    setActive(mainbike, false);
    CheckBikeSelection();
    GameData::SetLevel(levelNo);
    pageIn(bikeSelaction);
    pageOut(levelSelectionPage);
    Currentpage = "BikeSelection";
    request("upgrade");
}

// One handler serves every page by branching on Currentpage; a string that matches no branch does
// nothing beyond the click sound. Each branch must set the new Currentpage, or the next back press
// would repeat the same step.
void MenuZevrando::BackButn() {
    ButtonClip();
    if (Currentpage == "Menu") {
        pageIn(menuPage);
        pageOut(levelSelectionPage);
        Currentpage = "Menu";
        ShowAdvanceAd();
    } else if (Currentpage == "Settings") {
        pageIn(menuPage);
        pageOut(settingsPage);
        out(currencyPanel);
        Currentpage = "Menu";
        // Uses the short page waits and does not touch countSBig, unlike ShowAdvanceAd, so coming
        // back from settings or level selection is not counted as a main-menu showing.
        request("menu");
    } else if (Currentpage == "LevelSelection") {
        pageIn(menuPage);
        pageOut(levelSelectionPage);
        setActive(mainbike, true);
        Currentpage = "Menu";
        out(currencyPanel);
        request("menu");
    } else if (Currentpage == "BikeSelection") {
        pageIn(levelSelectionPage);
        pageOut(bikeSelaction);
        // The bike models are objects apart from the page tween, so sending the page out does not
        // hide them.
        DisableAllBikes();
        request("levelSel");
        Currentpage = "LevelSelection";
        CheckLevelSelection();
    } else if (Currentpage == "Store") {
        if (Lastpage == "LevelSelection") {
            pageIn(levelSelectionPage);
            Currentpage = "LevelSelection";
            CheckLevelSelection();
            request("levelSel");
        } else if (Lastpage == "BikeSelection") {
            // No CheckBikeSelection is needed here: StoreClick sent only the page out and left the
            // chosen bike switched on.
            pageIn(bikeSelaction);
            Currentpage = "BikeSelection";
            request("upgrade");
        } else if (Lastpage == "Settings") {
            pageIn(settingsPage);
            Currentpage = "Settings";
            request("settings");
        } else if (Lastpage == "Menu") {
            pageIn(menuPage);
            Currentpage = "Menu";
            request("store");
        }
        // The coin panel stays in.
        pageOut(storepage);
    }
}

// ---- bike page ----

bool MenuZevrando::bikeShown() const { return bikeIndex >= 1 && entry(bikes, bikeIndex) != nullptr; }

// Redraws the whole bike page from bikeIndex: model, price, four rating bars and buy button. It is
// called after each change of the index and after a purchase, so those methods need no display
// code of their own.
void MenuZevrando::CheckBikeSelection() {
    DisableAllBikes();
    in(currencyPanel);
    if (!bikeShown()) {
        // Entry 0 is not counted: a list of 6 is reported as 5 bikes. The size test keeps an empty
        // list at 0, where the unsigned subtraction would wrap to a huge number.
        engine::Log::warn("MenuZevrando: bike " + std::to_string(bikeIndex) + " is not among the " +
                          std::to_string(bikes.size() ? bikes.size() - 1 : 0) + " bikes");
        return;
    }
    setActive(bikes[static_cast<std::size_t>(bikeIndex)], true);
    if (engine::Text* t = bikePriceText.get()) {
        const int* price = entry(bikePrices, bikeIndex);
        t->text = price ? std::to_string(*price) : "";
    }
    fill(maxSpeedStars, bikeMaxSpeedStarsValue, bikeIndex);
    fill(accelerationStars, bikeAccelarationStarsValue, bikeIndex);
    fill(handlingStars, bikeHandelingStarsValue, bikeIndex);
    fill(brakingStars, bikeBrakingStarsValue, bikeIndex);
    const bool open = GameData::IsVehicleUnlock(bikeIndex, kBikeMode);
    // The buy button's whole object is hidden for an open bike, so the price button shows only
    // where there is something to buy.
    if (engine::Button* b = bikePriceButton.get()) b->gameObject()->SetActive(!open);
    engine::Log::debug(open ? "Vehicle is Unlock" : "Vehicle is Lock");
}

void MenuZevrando::NextClick() {
    ButtonClip();
    // With 6 entries the index stops at 5, without wrapping round. The cast comes before the
    // subtraction, so an empty list gives -1 and the test fails.
    if (bikeIndex < static_cast<int>(bikes.size()) - 1) {
        ++bikeIndex;
        CheckBikeSelection();
    }
}

void MenuZevrando::PreviousClick() {
    ButtonClip();
    engine::Log::debug("Bike Index before is  " + std::to_string(bikeIndex));
    // Stops at 1 because entry 0 is not a bike.
    if (bikeIndex > 1) {
        --bikeIndex;
        CheckBikeSelection();
    }
    engine::Log::debug("Bike Indes after is " + std::to_string(bikeIndex));
}

// Runs its checks in order: a valid bike with a price, still locked, affordable. Each failure
// returns before locks or coins are touched.
void MenuZevrando::BuyBike() {
    ButtonClip();
    const int* price = entry(bikePrices, bikeIndex);
    if (!bikeShown() || !price) {
        engine::Log::warn("MenuZevrando: bike " + std::to_string(bikeIndex) + " has no price; nothing is bought");
        return;
    }
    // An open bike is not sold twice (its buy button is hidden, but the handler can still be reached).
    if (GameData::IsVehicleUnlock(bikeIndex, kBikeMode)) {
        engine::Log::info("MenuZevrando: bike " + std::to_string(bikeIndex) + " is open already; no coins taken");
        return;
    }
    if (!GameData::CanAfford(*price)) {
        if (PopUpManager* p = PopUpManager::instance.get()) p->SetMessage(TypeOfButton::yesNo, TypeOfMessage::insufficentCoins);
        return;
    }
    GameData::UnLockVehicle(bikeIndex, kBikeMode);
    GameData::SpendCoins(*price);
    // Has to follow the unlock, since it reads the lock state again to hide the buy button.
    CheckBikeSelection();
}

// Only here is the browsed bike stored as the vehicle for the game; next and previous change
// bikeIndex alone. The level was stored earlier by LevelClick, so both choices are in GameData
// before the scene loads.
void MenuZevrando::PlayAtBike() {
    ButtonClip();
    if (!GameData::IsVehicleUnlock(bikeIndex, kBikeMode)) return;
    GameData::SetVehicleNo(bikeIndex);
    in(LoadingPage);
    pageOut(bikeSelaction);
    out(currencyPanel);
    startRoutine(LoadScene(), "LoadScene");
}

// Keeps the loading page up for kLoadSeconds (3 s) before the scene change is requested; the
// engine is fetched only after that wait.
engine::Routine MenuZevrando::LoadScene() {
    co_await engine::WaitForSeconds{kLoadSeconds};
    if (engine::Engine* e = engine::Engine::current()) e->loadScene("InGame");
}

// The strings are the names the members are registered under, odd spellings included. They are
// separate from the C++ identifiers, so renaming a member in code does not rename it here.
ZV_TYPE(MenuZevrando, engine::Behaviour) {
    t.staticField("instance", &MenuZevrando::instance);
    t.staticField("countSBig", &MenuZevrando::countSBig);
    t.field("menuBg", &MenuZevrando::menuBg);
    t.field("buttonClick", &MenuZevrando::buttonClick);
    t.field("menuPage", &MenuZevrando::menuPage);
    t.field("settingsPage", &MenuZevrando::settingsPage);
    t.field("storepage", &MenuZevrando::storepage);
    t.field("levelSelectionPage", &MenuZevrando::levelSelectionPage);
    t.field("bikeSelaction", &MenuZevrando::bikeSelaction);
    t.field("LoadingPage", &MenuZevrando::LoadingPage);
    t.field("currencyPanel", &MenuZevrando::currencyPanel);
    t.field("Currentpage", &MenuZevrando::Currentpage);
    t.field("Lastpage", &MenuZevrando::Lastpage);
    t.field("CoinText", &MenuZevrando::CoinText);
    t.field("levelsNo", &MenuZevrando::levelsNo);
    t.field("mainbike", &MenuZevrando::mainbike);
    t.field("bikes", &MenuZevrando::bikes);
    t.field("bikeIndex", &MenuZevrando::bikeIndex);
    t.field("bikePrices", &MenuZevrando::bikePrices);
    t.field("bikeMaxSpeedStarsValue", &MenuZevrando::bikeMaxSpeedStarsValue);
    t.field("bikeAccelarationStarsValue", &MenuZevrando::bikeAccelarationStarsValue);
    t.field("bikeHandelingStarsValue", &MenuZevrando::bikeHandelingStarsValue);
    t.field("bikeBrakingStarsValue", &MenuZevrando::bikeBrakingStarsValue);
    t.field("bikePriceText", &MenuZevrando::bikePriceText);
    t.field("bikePriceButton", &MenuZevrando::bikePriceButton);
    t.field("maxSpeedStars", &MenuZevrando::maxSpeedStars);
    t.field("accelerationStars", &MenuZevrando::accelerationStars);
    t.field("handlingStars", &MenuZevrando::handlingStars);
    t.field("brakingStars", &MenuZevrando::brakingStars);
    t.op("PlayAtMenu", &MenuZevrando::PlayAtMenu);
    t.op("SettingAtMenu", &MenuZevrando::SettingAtMenu);
    t.op("StoreClick", &MenuZevrando::StoreClick);
    t.op("CheckBgMusic", &MenuZevrando::CheckBgMusic);
    t.op("LevelClick", &MenuZevrando::LevelClick);
    t.op("NextClick", &MenuZevrando::NextClick);
    t.op("PreviousClick", &MenuZevrando::PreviousClick);
    t.op("BuyBike", &MenuZevrando::BuyBike);
    t.op("PlayAtBike", &MenuZevrando::PlayAtBike);
    t.op("BackButn", &MenuZevrando::BackButn);
    t.op("OnRate", &MenuZevrando::OnRate);
    t.op("OnMoreGame", &MenuZevrando::OnMoreGame);
    t.op("ShowCBigAd", &MenuZevrando::ShowCBigAd);
    t.op("OnLeaderBoard", &MenuZevrando::OnLeaderBoard);
    t.op("OnAchievements", &MenuZevrando::OnAchievements);
    t.op("ShowBanner", &MenuZevrando::ShowBanner);
    t.op("HideBanner", &MenuZevrando::HideBanner);
    t.op("OnClaimDailyReward", &MenuZevrando::OnClaimDailyReward);
    t.op("OnCallBackSignWithGoogle", &MenuZevrando::OnCallBackSignWithGoogle);
    t.op("UpdateCurency", &MenuZevrando::UpdateCurency);
    t.op("CheckLevelSelection", &MenuZevrando::CheckLevelSelection);
    t.op("CheckBikeSelection", &MenuZevrando::CheckBikeSelection);
    t.op("DisableAllBikes", &MenuZevrando::DisableAllBikes);
    t.op("ButtonClip", &MenuZevrando::ButtonClip);
    t.op("ShowAdvanceAd", &MenuZevrando::ShowAdvanceAd);
    // "levelSel 0.5 0.8": the placement and the two waits in one argument.
    t.rawOp("ShowAd", engine::ArgKind::Text, false, [](MenuZevrando* self, const engine::OpArg& a) {
        // A text that fails to parse starts nothing. One that parses runs under the same name
        // pattern as request, so the example becomes "ShowAd levelSel".
        std::string at;
        float x = 0, y = 0;
        if (parsePlacementArgs(a.text, "MenuZevrando.ShowAd", at, x, y))
            self->startRoutine(self->ShowAd(at, x, y), "ShowAd " + at);
    });
}

}  // namespace game
