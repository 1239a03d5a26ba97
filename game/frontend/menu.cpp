// The car menu: start-up, pages and their tweens, the click check, music and click sound, ads,
// services buttons, steering scheme, rewarded videos, level selection and the loading screen.
#include "game/frontend/menu.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "engine/ui/selectable.h"
#include "game/common/instances.h"
#include "game/frontend/audio_settings_music.h"
#include "game/frontend/page_tween.h"
#include "game/progress/game_data.h"
#include "game/rewards/pop_up_manager.h"
#include "game/services/j_all_calls.h"
#include "game/services/j_facebook.h"
#include "kits/vehicle/vehicle_settings.h"

namespace game {

using engine::Tween;
using engine::TweenParams;
using engine::Vec3;

namespace {

// Runs the car menu as a set of pages that slide in and out by tweens. A handler such as
// OnPlayAtMenu passes the click check, hides its page and schedules the next page's Tween method,
// which calls showOnly, records currentPage and requests that page's ad. Level selection leads on
// to vehicle selection, and LoadGame ends by opening the race scene. Rewarded videos are requested
// through the facade with rewardFor naming what they pay for, and OnCallBackVideo reads it when
// one is done.
void setActive(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (engine::GameObject* g = obj.get()) g->SetActive(on);
}

void setText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (engine::Text* p = t.get()) p->text = s;
}

void setIn(const engine::Ref<engine::Animator>& a, bool on) {
    if (engine::Animator* p = a.get()) p->SetBool("In", on);
}

// Only the target is given, so showing and hiding a page are the same call with different targets,
// and a hide can start while the show is still under way. The target is in the parent's space;
// time and delay are in seconds.
void moveLocal(const engine::Ref<engine::GameObject>& obj, Vec3 to, float time, float delay, engine::EaseType ease) {
    if (engine::GameObject* g = obj.get())
        Tween::moveTo(g, TweenParams{{"x", to.x}, {"y", to.y}, {"z", to.z}, {"islocal", true}, {"time", time},
                                     {"delay", delay}, {"easetype", ease}});
}

void scaleLocal(const engine::Ref<engine::GameObject>& obj, Vec3 to, float time, float delay, engine::EaseType ease) {
    if (engine::GameObject* g = obj.get())
        Tween::scaleTo(g, TweenParams{{"x", to.x}, {"y", to.y}, {"z", to.z}, {"islocal", true}, {"time", time},
                                      {"delay", delay}, {"easetype", ease}});
}

void setInteractable(const engine::Ref<engine::Button>& b, bool on) {
    if (engine::Button* p = b.get()) p->interactable = on;
}

// Null while no facade exists, so callers test the result each time. Ads and service buttons then
// do nothing, while the pages keep working.
JAllCalls* facade() { return JAllCalls::instance.get(); }

}  // namespace

// ---- tables ------------------------------------------------------------------------------------

std::vector<int> Menu::defaultPrices(int vehicleClass) {
    // Numbers 0 and 1 are free; the three categories differ only in numbers 2 and 3.
    std::vector<int> p = {0,      0,      6000,   8000,   120000,  140000, 150000, 200000, 250000,
                          300000, 320000, 380000, 400000, 420000, 4500000};
    // Class 1 keeps 6000 and 8000 from the table above, class 2 gets 3500 and 5000, and 3 or an
    // unknown class gets 5000 and 9000.
    if (vehicleClass == 2) {
        p[2] = 3500;
        p[3] = 5000;
    } else if (vehicleClass != 1) {
        p[2] = 5000;
        p[3] = 9000;
    }
    // The list above covers numbers 0 to 14; this fills 15 to 25 with 500000, so the valid indices
    // are 0 to 25.
    p.resize(26, 500000);
    return p;
}

// Indexed by vehicle number: 1 needs 5 videos, 2 needs 6, 3 needs 8, and 4 to 31 need 10 each.
std::vector<int> Menu::defaultVehicleVideos() {
    std::vector<int> v = {0, 5, 6, 8};
    v.resize(32, 10);
    return v;
}

// Indexed by level number, with slot 0 as filler because levels start at 1. The 23 entries cover
// levels 1 to 22; level 1 costs nothing, level 5 costs 4 videos and levels 15 to 22 cost 9.
// LevelButtons uses this table too while no menu is registered.
std::vector<int> Menu::defaultLevelVideos() {
    return {0, 0, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 9, 9, 9, 9, 9, 9};
}

// Gives the last valid vehicle number of a class, 0 for a class it does not know. The numbers must
// stay inside the price and video tables built above: a value over 25 would run past the price
// list.
int Menu::highestVehicle(int vehicleClass) {
    switch (vehicleClass) {
        case 1: return 20;
        case 2: return 5;
        case 3: return 9;
        default: return 0;
    }
}

// Levels share an offset in pairs, so 5 and 6 both give -823. On false, x is left untouched and
// the caller has to choose a position itself, as SetPosition does for levels 1 and 2 and for those
// after 16.
bool Menu::levelScrollX(int level, float& x) {
    switch (level) {
        case 3: case 4: x = -450; return true;
        case 5: case 6: x = -823; return true;
        case 7: case 8: x = -1280; return true;
        case 9: case 10: x = -1688; return true;
        case 11: case 12: x = -2080; return true;
        case 13: case 14: x = -2636; return true;
        case 15: case 16: x = -2900; return true;
        default: return false;
    }
}

// ---- start-up and every frame ---------------------------------------------------------------

void Menu::Awake() {
    // Registered here and not in Start because LevelButtons looks for the instance from its own
    // Start and falls back to the built-in video table when there is none.
    instance = this;
    GameData::listenToCoins(this);
}

void Menu::Start() {
    CheckBgMusic();
    UpdateCurrency();
    // "Com" opens the menu directly on level selection. The mark has to be read before the end of
    // Start, where it is cleared.
    if (GameData::GetComeFrom() == "Com") TweenLevelSelection();
    else TweenMenu();

    // A class the menu does not know would show no vehicle and sell vehicles that cannot be
    // driven; fall back to the default class.
    const int mode = GameData::GetCarMode();
    if (mode < 1 || mode > 3) {
        engine::Log::warn("Menu: stored vehicle class \"CarMode\" " + std::to_string(mode) +
                          " is not 1, 2 or 3; using 3 (bikes)");
        GameData::SetCarMode(3);
    }
    currentPlayerIndex = GameData::GetVehicleNo();
    SetCarIndex();
    SetCarMode();

    if (auto* f = facade()) f->HideBanner();
    // A paid channel credit is not offered again (otherwise the offers keep their scene state).
    if (JAllCalls::IsSubscribeChannel()) SetAvailablityList();
    // Clearing the mark makes the next start open the main menu, unless something sets it again in
    // between.
    GameData::SetComeFrom("");
    CheckControl(GameData::GetControl());
}

void Menu::Update() {
    // A message popup in view takes the back key (it closes itself) before the exit dialog.
    if (engine::Input::getKeyDown("escape") && !askLive(&PopUpManager::holdsBackKey)) HandleExitPage();
}

// ---- coins, music, click sound -------------------------------------------------------------

void Menu::UpdateCurrency() { setText(coinsTxt, std::to_string(GameData::GetCoins())); }

void Menu::OnCallBackWhatsAppGroupShare() { UpdateCurrency(); }

void Menu::CheckBgMusic() { MusicOnOff::applyTo(bgSource.get()); }

void Menu::OnClick() {
    // Reads the same stored text as the sound switch and by the same rule: anything but the exact
    // word "On" keeps clicks silent.
    if (prefText("Sound") != "On") return;
    engine::Engine* e = engine::Engine::current();
    if (!e) return;
    engine::GameObject* click = e->instantiate(engine::TemplateRef{"ButtonClick"});
    if (!click) return;  // the template loader has said why
    if (engine::GameObject* camObj = e->findWithTag("MainCamera")) click->transform.setPosition(camObj->transform.position());
    // The click may be the one that leads to a scene change; without this flag the object would go
    // with the old scene and cut its sound short.
    click->survivesSceneLoads = true;
}

// Tells a handler whether to act on a click. The sound plays for a refused click as well. A
// refused click does not move clicktime, so fast tapping cannot extend the wait: the first click
// at or after clicktime plus kClickCooldown is accepted.
bool Menu::ClickCheck() {
    OnClick();
    const float now = engine::Time::time();
    if (now < clicktime + kClickCooldown) return false;
    clicktime = now;
    return true;
}

// ---- pages -----------------------------------------------------------------------------------

void Menu::showOnly(const char* page) {
    // Copied: each hide takes its page out of the set.
    const std::set<std::string> up = shownPages_;
    // Pages open after a delay, so two scheduled opens can both come due. The later one hides what
    // the earlier one showed, which keeps pages from lying on top of each other. A new page needs
    // its own branch here, or it stays up when another opens.
    for (const std::string& p : up) {
        if (p == page) continue;
        if (p == "Menu") DeTweenMenu();
        else if (p == "Settings") DeTweenSettings();
        else if (p == "Shop") DeTweenStore();
        else if (p == "LevelSelection") DeTweenLevelSelection();
        else if (p == "PlayerSelection") DeTweenPlayerSelection();
    }
    // Added after the loop, so the set ends up naming the page that is about to slide in.
    shownPages_.insert(page);
}

void Menu::TweenMenu() {
    showOnly("Menu");
    setIn(fadeObj, true);
    DeTweenTopBar();
    currentPage = "Menu";
    ShowAdvanceAd();
    scaleLocal(title_Menu, {1, 1, 1}, 0.7f, 0, kEaseInCirc);
    moveLocal(playBtn_Menu, {0, 0, 1}, 0.25f, 0.6f, kSpring);
    moveLocal(settings_Menu, {0, 0, 1}, 0.45f, 0.6f, kSpring);
    moveLocal(store_Menu, {0, 0, 1}, 0.65f, 0.6f, kSpring);
    moveLocal(leaderboard_Menu, {0, 0, 1}, 0.6f, 1.0f, kSpring);
    moveLocal(achievement_Menu, {0, 0, 1}, 0.6f, 1.0f, kSpring);
}

// Reverses TweenMenu by sending the buttons 250 to the right and shrinking the title to nothing.
// The objects stay active, so TweenMenu only has to move them back. The slowest part ends after
// 0.8 s, its 0.2 s delay included.
void Menu::DeTweenMenu() {
    hidden("Menu");
    TweenTopBar();
    if (!tapType.empty()) setActive(tapType[0], false);
    scaleLocal(title_Menu, {0, 0, 0}, 0.15f, 0, kEaseInCirc);
    moveLocal(playBtn_Menu, {250, 0, 1}, 0.25f, 0, kSpring);
    moveLocal(settings_Menu, {250, 0, 1}, 0.45f, 0, kSpring);
    moveLocal(store_Menu, {250, 0, 1}, 0.65f, 0, kSpring);
    moveLocal(leaderboard_Menu, {250, 0, 1}, 0.6f, 0.2f, kSpring);
    moveLocal(achievement_Menu, {250, 0, 1}, 0.6f, 0.2f, kSpring);
}

void Menu::TweenTopBar() { moveLocal(topBa_Playerr, {0, 0, 0}, 0.25f, 0, kEaseInCirc); }
void Menu::DeTweenTopBar() { moveLocal(topBa_Playerr, {0, 500, 0}, 0.25f, 0, kEaseInCirc); }

void Menu::TweenSettings() {
    showOnly("Settings");
    currentPage = "Settings";
    startAd("other", 1, 1.45f);
    moveLocal(settingPanel, {0, 0, 1}, 0.25f, 0, kEaseInCirc);
}
void Menu::DeTweenSettings() {
    hidden("Settings");
    moveLocal(settingPanel, {0, -1800, 0}, 0.15f, 0, kEaseInCirc);
}

// The page is activated before it moves in. DeTweenStore only moves it aside and leaves it active,
// so the slide out stays visible.
void Menu::TweenStore() {
    showOnly("Shop");
    currentPage = "Shop";
    startAd("store", 1, 1.45f);
    setActive(storePage, true);
    moveLocal(storePage, {0, 0, 0}, 0.25f, 0, kEaseInCirc);
}
void Menu::DeTweenStore() {
    hidden("Shop");
    moveLocal(storePage, {2500, 0, 0}, 0.15f, 0, kEaseInCirc);
}

void Menu::OnPlayAtMenu() {
    if (!ClickCheck()) return;
    DeTweenMenu();
    // The wait gives the menu's buttons time to leave. Until the scheduled call runs, currentPage
    // still holds the old name.
    invoke<&Menu::TweenLevelSelection>(0.6f);
}

void Menu::OnSettingOpen() {
    if (!ClickCheck()) return;
    DeTweenMenu();
    invoke<&Menu::TweenSettings>(0.25f);
}

void Menu::OnSettingsClose() {
    DeTweenSettings();
    invoke<&Menu::TweenMenu>(0.25f);
}

void Menu::OnLevelSeletionClose() {
    DeTweenLevelSelection();
    invoke<&Menu::TweenMenu>(0.35f);
}

void Menu::OnShop() {
    engine::Log::debug("Shop Click");
    if (!ClickCheck()) return;
    // A second shop click while the shop is open must stop here. Otherwise lastPage would become
    // "Shop", which OnShopClose has no branch for, and closing would lead to no page at all.
    if (currentPage == "Shop") return;
    lastPage = currentPage;
    if (currentPage == "Menu") DeTweenMenu();
    else if (currentPage == "Settings") DeTweenSettings();
    else if (currentPage == "LevelSelection") DeTweenLevelSelection();
    else if (currentPage == "PlayerSelection") DeTweenPlayerSelection();
    invoke<&Menu::TweenStore>(0.6f);
}

// Returns to the page that OnShop noted in lastPage. An unknown or empty name only closes the
// shop, so a new page from which the shop can be opened needs a branch both here and in OnShop.
void Menu::OnShopClose() {
    DeTweenStore();
    if (lastPage == "Menu") invoke<&Menu::TweenMenu>(0.25f);
    else if (lastPage == "LevelSelection") invoke<&Menu::TweenLevelSelection>(0.3f);
    else if (lastPage == "PlayerSelection") invoke<&Menu::TweenPlayerSelection>(0.3f);
    else if (lastPage == "Settings") invoke<&Menu::TweenSettings>(0.3f);
}

// Each page's close method decides where the player goes next. On the main menu no branch matches,
// so only the click sound is heard.
void Menu::HandleBackEvent() {
    if (!ClickCheck()) return;
    if (currentPage == "Settings") OnSettingsClose();
    else if (currentPage == "Shop") OnShopClose();
    else if (currentPage == "LevelSelection") OnLevelSeletionClose();
    else if (currentPage == "PlayerSelection") OnPlayerSelectionClose();
}

// Level selection is the one page that is opened again as such; from anywhere else the player
// lands on the main menu. The Tween method runs in full, including its ad request.
void Menu::OnClaimDailyReward() {
    if (currentPage == "LevelSelection") TweenLevelSelection();
    else TweenMenu();
    UpdateCurrency();
}

// ---- exit dialog -----------------------------------------------------------------------------

void Menu::HandleExitPage() {
    // The page's real visibility decides, not a flag kept here, so the toggle stays right when
    // something else has hidden the dialog or a parent of it.
    engine::GameObject* g = exitPage.get();
    if (g && g->activeInHierarchy()) HideExitPage();
    else ShowExitPage();
}

void Menu::ShowExitPage() {
    setActive(exitPage, true);
    if (auto* f = facade()) f->ShowExitPage();
}

// HideAll takes down what the facade put up, not just what ShowExitPage asked for.
void Menu::HideExitPage() {
    setActive(exitPage, false);
    if (auto* f = facade()) f->HideAll();
}

void Menu::OnQuit() { engine::Application::quit(); }

// ---- ads and services ------------------------------------------------------------------------

engine::Routine Menu::ShowAd(std::string at, float xval, float yval) {
    // The routine carries on in a later frame, after its caller has returned. That is why the
    // placement is a parameter by value: a reference could point to a string that no longer
    // exists.
    co_await engine::nextFrame();
    engine::Log::info("Menu ad request \"" + at + "\"");
    if (auto* f = facade()) f->ShowAdAt(at, xval, yval);
}

void Menu::startAd(const std::string& at, float xval, float yval) { startRoutine(ShowAd(at, xval, yval), "ShowAd " + at); }

// Picks the ad by how often the main menu has opened. With the counter at 0 the big ad is
// requested, at 1, 2 and 3 the "menu" placement, and from 4 on the big ad again. The counter is
// static, so building a new Menu does not restart the sequence.
void Menu::ShowAdvanceAd() {
    if (countSBig >= 1 && countSBig <= 3) startAd("menu", 2, 2.45f);
    else ShowCBigAd();
    ++countSBig;
}

void Menu::ShowCBigAd() {
    engine::Log::info("Menu big promotion ad request");
    if (auto* f = facade()) f->ShowBigAd();
}

void Menu::OnRate() { if (auto* f = facade()) f->OnRate(); }
void Menu::OnMoreGame() { if (auto* f = facade()) f->ShowMoreGames(); }
void Menu::OnLeaderBoard() { if (auto* f = facade()) f->ShowLeaderboard(); }
void Menu::OnAchievements() { if (auto* f = facade()) f->ShowAchivements(); }
void Menu::SignInGoogle() { if (auto* f = facade()) f->SignInGoogle(); }
void Menu::SignInFacebook() { if (auto* f = facade()) f->SignInFacebook(); }
void Menu::YouTubeScribeClick() { if (auto* f = facade()) f->OnYoutubeSubscribeClick(); }
void Menu::OnWhatsAppShareGroup() { if (auto* f = facade()) f->WhatsAppGroupShareToGetCoins(); }
void Menu::OnWhatsAppShareNormal() { if (auto* f = facade()) f->WhatsAppNormalShareToGetCoins(); }
void Menu::FreeCredit() { if (auto* f = facade()) f->ShowFreeCredit(); }
void Menu::ShowBanner() { if (auto* f = facade()) f->ShowBanner(); }
void Menu::HideBanner() { if (auto* f = facade()) f->HideBanner(); }
void Menu::ShowExitPage2() { if (auto* f = facade()) f->ShowExitPage2(); }
void Menu::OnShare() { callLive(&JFacebook::OnShareNative); }

void Menu::popUp(TypeOfButton buttons, TypeOfMessage message) { callLive(&PopUpManager::SetMessage, buttons, message); }

// ---- steering scheme -------------------------------------------------------------------------

void Menu::SetControl(int control) {
    // The click sound lives here and not in CheckControl, because Start uses CheckControl to apply
    // the stored scheme without a player's click.
    OnClick();
    CheckControl(control);
}

void Menu::CheckControl(int control) {
    // All three buttons are enabled first so that the one disabled by the previous choice comes
    // back; the last step then disables only the new choice.
    setInteractable(arrBtn, true);
    setInteractable(tiltBtn, true);
    setInteractable(steerBtn, true);
    GameData::SetControl(control);
    // With an unknown number all three buttons stay enabled and the vehicle settings keep their
    // last values, so the player can still choose a scheme.
    if (control < 0 || control > 2) {
        engine::Log::warn("Menu: steering scheme " + std::to_string(control) + " is not 0, 1 or 2; no scheme is marked");
        return;
    }
    kits::VehicleSettings* vs = kits::VehicleSettings::get();
    // Scheme 0 leaves both flags false, which stands for the arrow buttons. The two flags are
    // never true together.
    const bool tilt = control == 1, wheel = control == 2;
    if (vs) {
        vs->useAccelerometerForSteering = tilt;
        vs->useSteeringWheelForSteering = wheel;
    }
    // The disabled button doubles as the mark of the active scheme and cannot be chosen again.
    setInteractable(control == 0 ? arrBtn : tilt ? tiltBtn : steerBtn, false);
}

// ---- rewarded videos and credits -----------------------------------------------------------

void Menu::OnWatchToGetCoins() {
    OnClick();
    // Has to be set before the video is requested, since the callback carries no reward of its own
    // and looks only at this text.
    rewardFor = "Coins";
    if (auto* f = facade()) f->GiveRewards();
}

void Menu::ShowRewardVideo() {
    if (auto* f = facade()) f->GiveRewards();
}

// Pays out according to rewardFor; a text that matches no branch pays nothing. The text is not
// cleared afterwards, and the level chain relies on that: levelVideoPaid requests its next video
// without naming the reward again.
void Menu::OnCallBackVideo() {
    if (rewardFor == "Coins") {
        GameData::AddCoins(500);
        toast("Successfully get coins");
        invoke<&Menu::UpdateCurrency>(0.8f);
    } else if (rewardFor == "Level") {
        levelVideoPaid();
    } else if (rewardFor == "Car") {
        carVideoPaid();
    }
}

void Menu::CallBackOnYouTubeSubscripe() {
    SetAvailablityList();
    popUp(TypeOfButton::ok, TypeOfMessage::youtubsubsSucc);
    invoke<&Menu::UpdateCurrency>(0.8f);
}

// Exactly one of the two offers is on: the subscribe offer until the channel credit is taken, the
// free credit after it.
void Menu::SetAvailablityList() {
    const bool subscribed = JAllCalls::IsSubscribeChannel();
    setActive(youtubeSubs_LS, !subscribed);
    setActive(freecredit_LS, subscribed);
}

// ---- loading -----------------------------------------------------------------------------------

engine::Routine Menu::LoadGame() {
    setActive(loadingPage, true);
    // The check keeps an empty message list from being indexed; the label then keeps the text it
    // has.
    if (!msg.empty()) setText(loadingMsg, msg[static_cast<std::size_t>(engine::Random::range(0, static_cast<int>(msg.size())))]);
    if (auto* f = facade()) {
        f->HideAll();
        f->ShowBanner();
    }
    // The three waits add up to 4.5 s, during which the loading page and the banner stay in view
    // before the scene changes.
    co_await engine::WaitForSeconds{0.5f};
    co_await engine::WaitForSeconds{1.0f};
    co_await engine::WaitForSeconds{3.0f};
    // The facade is looked up again instead of keeping the pointer from before the waits, because
    // it may have gone in the meantime.
    if (auto* f = facade()) f->HideBanner();
    if (engine::Engine* e = engine::Engine::current()) e->loadScene("InGame");
}

void Menu::StartLoadGame() { startRoutine(LoadGame(), "LoadGame"); }

// ---- level selection ---------------------------------------------------------------------------

void Menu::TweenLevelSelection() {
    showOnly("LevelSelection");
    currentPage = "LevelSelection";
    startAd("levelSel", 1, 1.45f);
    setActive(levelSelectPage, true);
    // The scroll position is set while the page is still off to the side, so the list does not
    // jump in front of the player.
    SetPosition();
    moveLocal(levelSelectPage, {0, 0, 0}, 0.25f, 0, kEaseInCirc);
    setIn(fadeLS, true);
    if (!tapType.empty()) setActive(tapType[0], false);
    setActive(messagePlayerUnlock, false);
}

void Menu::DeTweenLevelSelection() {
    hidden("LevelSelection");
    moveLocal(levelSelectPage, {7000, 0, 0}, 0.25f, 0, kEaseInCirc);
    setIn(fadeLS, false);
}

void Menu::SetPosition() {
    // Runs once per Menu object, so the list keeps the player's own scroll position when the page
    // is opened again. The flag is set before the list is looked up, so a missing list is not
    // tried again.
    if (isSetAlready) return;
    isSetAlready = true;
    engine::RectTransform* rt = contentLevelSelection.get();
    if (!rt) return;
    const int level = GameData::GetLevel();
    float x = 0;
    // Stored level 5 puts the list at x = -823. Level 2 has no offset and leaves the list where it
    // is, and level 20 goes to the far end below.
    if (levelScrollX(level, x)) {
        rt->setAnchoredPosition({x, 0});
        return;
    }
    // The offsets end at level 16; the levels after it (and the 23 stored once the last is
    // cleared) sit at the far end of the list, so that is where it opens for them.
    if (level <= 16 || !rt->gameObject()) return;
    // Only the horizontal value changes; 1 is the far end of the scroll range, and the vertical
    // value is passed back as it was.
    if (auto* scroll = rt->gameObject()->getComponentInParent<engine::ScrollRect>())
        scroll->setNormalizedPosition({1, scroll->normalizedPosition().y});
}

void Menu::OnLevelClick(int levelNo, LevelButtons* lb) {
    if (!ClickCheck()) return;
    // Noted before the lock check, so a click on a locked level still leaves its button and number
    // behind.
    CurrentlevelBtn = lb;
    levelToUnlock = levelNo;
    if (!GameData::IsLevelUnlock(levelNo, 1)) return;
    // Stored before the page changes, so the chosen level is already in the progress data when
    // vehicle selection opens.
    GameData::SetLevel(levelNo);
    DeTweenLevelSelection();
    invoke<&Menu::TweenPlayerSelection>(0.65f);
}

// Searches the scene on each call and returns the first button with that number, or null. Callers
// have to accept null: the unlock by video works without a button and only skips refreshing its
// label.
LevelButtons* Menu::levelButton(int levelNo) const {
    if (engine::Engine* e = engine::Engine::current())
        for (LevelButtons* b : e->findObjectsOfType<LevelButtons>(true))
            if (b->levelNo == levelNo) return b;
    return nullptr;
}

// Button, level and reward are all set before the video is requested, because levelVideoPaid
// depends on them once the video is paid.
void Menu::OnWatchToUnlockLevel(int levelNo) {
    CurrentlevelBtn = levelButton(levelNo);
    levelToUnlock = levelNo;
    rewardFor = "Level";
    ShowRewardVideo();
    popUp(TypeOfButton::retry, TypeOfMessage::pleaseWait);
}

// Counts one finished video for levelToUnlock, then requests the next one or opens the level. With
// the built-in table level 5 needs 4: if 1 was stored, the count becomes 2 and another video
// follows after 0.5 s; if 3 were stored, it becomes 4 and the level opens.
void Menu::levelVideoPaid() {
    ++watchCount_;
    // The level's own stored count decides, so a chain for another level (or one broken off
    // before a restart) neither shortens nor lengthens this one.
    const int watched = GameData::AlreadyWatchVideo(levelToUnlock, "Level") + 1;
    GameData::SetAlreadyWatchVideo(levelToUnlock, watched, "Level");
    // The new count is already stored at this point, so the button's "Watch" label drops by one
    // with each video.
    if (LevelButtons* lb = CurrentlevelBtn.get()) lb->CheckLock();
    // Guards the table lookup below. A level outside the table has no target to reach, so its
    // first paid video opens it instead of starting a chain without an end.
    const bool known = levelToUnlock >= 0 && static_cast<std::size_t>(levelToUnlock) < levelWatchCount.size();
    if (!known) engine::Log::warn("Menu: level " + std::to_string(levelToUnlock) + " has no video count; opening it now");
    if (known && watched < levelWatchCount[static_cast<std::size_t>(levelToUnlock)]) {
        invoke<&Menu::ShowRewardVideo>(0.5f);
        return;
    }
    CallBackUnlockLevelByVideo();
}

// Ends the video chain, and can also be called by name. It acts on levelToUnlock, which therefore
// has to be set beforehand. The unlock is stored before the buttons are refreshed, because
// CheckLock reads the lock state from the progress data.
void Menu::CallBackUnlockLevelByVideo() {
    if (auto* f = facade()) f->ShowExitPage();
    GameData::UnlockLevel(levelToUnlock, GameData::currentMode);
    // Refreshes every button found rather than CurrentlevelBtn alone, so the page is right even
    // when no button was noted for the level.
    if (engine::Engine* e = engine::Engine::current())
        for (LevelButtons* lb : e->findObjectsOfType<LevelButtons>(true)) lb->CheckLock();
    popUp(TypeOfButton::yesNo, TypeOfMessage::levelisUnlock_Succ);
    if (auto* f = facade()) f->ShowExitPage2();
}

// ---- registration ------------------------------------------------------------------------------

ZV_TYPE(Menu, engine::Behaviour) {
    // The quoted names are what fields and operations are registered under. They are independent
    // of the C++ names, so renaming a member does not change them.
    t.staticField("instance", &Menu::instance);
    t.staticField("countSBig", &Menu::countSBig);
    t.field("coinsTxt", &Menu::coinsTxt);
    t.field("bgSource", &Menu::bgSource);
    t.field("currentPage", &Menu::currentPage);
    t.field("lastPage", &Menu::lastPage);
    t.field("title_Menu", &Menu::title_Menu);
    t.field("playBtn_Menu", &Menu::playBtn_Menu);
    t.field("settings_Menu", &Menu::settings_Menu);
    t.field("store_Menu", &Menu::store_Menu);
    t.field("leaderboard_Menu", &Menu::leaderboard_Menu);
    t.field("achievement_Menu", &Menu::achievement_Menu);
    t.field("topBa_Playerr", &Menu::topBa_Playerr);
    t.field("fadeObj", &Menu::fadeObj);
    t.field("arrBtn", &Menu::arrBtn);
    t.field("tiltBtn", &Menu::tiltBtn);
    t.field("steerBtn", &Menu::steerBtn);
    t.field("settingPanel", &Menu::settingPanel);
    t.field("storePage", &Menu::storePage);
    t.field("exitPage", &Menu::exitPage);
    t.field("loadingPage", &Menu::loadingPage);
    t.field("loadingMsg", &Menu::loadingMsg);
    t.field("msg", &Menu::msg);
    t.field("rewardFor", &Menu::rewardFor);
    t.field("clicktime", &Menu::clicktime);
    t.field("freecredit_LS", &Menu::freecredit_LS);
    t.field("youtubeSubs_LS", &Menu::youtubeSubs_LS);

    t.field("rallyCars", &Menu::rallyCars);
    t.field("retroCars", &Menu::retroCars);
    t.field("bikes", &Menu::bikes);
    t.field("indexRallycar", &Menu::indexRallycar);
    t.field("indexRetroCar", &Menu::indexRetroCar);
    t.field("indexBike", &Menu::indexBike);
    t.field("tapType", &Menu::tapType);
    t.field("priceIndex1", &Menu::priceIndex1);
    t.field("priceIndex2", &Menu::priceIndex2);
    t.field("priceIndex3", &Menu::priceIndex3);
    t.field("priceText", &Menu::priceText);
    t.field("watchNTime", &Menu::watchNTime);
    t.field("watchToUnlockCarNText", &Menu::watchToUnlockCarNText);
    t.field("watchCount", &Menu::watchCount);
    t.field("watchCount_", &Menu::watchCount_);
    t.field("currentPlayerIndex", &Menu::currentPlayerIndex);
    t.field("unlockItem", &Menu::unlockItem);
    t.field("lockItem", &Menu::lockItem);
    t.field("unlockSubItem", &Menu::unlockSubItem);
    t.field("lockSubItem", &Menu::lockSubItem);
    t.field("nextPlayerBtn", &Menu::nextPlayerBtn);
    t.field("prePlayerBtn", &Menu::prePlayerBtn);
    t.field("playAtPlayerSelection", &Menu::playAtPlayerSelection);
    t.field("messagePlayerUnlock", &Menu::messagePlayerUnlock);
    t.field("cam", &Menu::cam);
    t.field("defaultCar", &Menu::defaultCar);

    t.field("levelSelectPage", &Menu::levelSelectPage);
    t.field("fadeLS", &Menu::fadeLS);
    t.field("contentLevelSelection", &Menu::contentLevelSelection);
    t.field("isSetAlready", &Menu::isSetAlready);
    t.field("CurrentlevelBtn", &Menu::CurrentlevelBtn);
    t.field("levelToUnlock", &Menu::levelToUnlock);
    t.field("levelWatchCount", &Menu::levelWatchCount);

    // Buttons and callbacks of the controller.
    t.op("OnPlayAtMenu", &Menu::OnPlayAtMenu);
    t.op("OnSettingOpen", &Menu::OnSettingOpen);
    t.op("OnSettingsClose", &Menu::OnSettingsClose);
    t.op("OnShop", &Menu::OnShop);
    t.op("OnShopClose", &Menu::OnShopClose);
    t.op("OnLevelSeletionClose", &Menu::OnLevelSeletionClose);
    t.op("HandleBackEvent", &Menu::HandleBackEvent);
    t.op("SetControl", &Menu::SetControl);
    t.op("CheckControl", &Menu::CheckControl);
    t.op("OnWatchToGetCoins", &Menu::OnWatchToGetCoins);
    t.op("ShowRewardVideo", &Menu::ShowRewardVideo);
    t.op("ShowExitPage", &Menu::ShowExitPage);
    t.op("HideExitPage", &Menu::HideExitPage);
    t.op("HandleExitPage", &Menu::HandleExitPage);
    t.op("OnQuit", &Menu::OnQuit);
    t.op("OnCallBackVideo", &Menu::OnCallBackVideo);
    t.op("CallBackOnYouTubeSubscripe", &Menu::CallBackOnYouTubeSubscripe);
    t.op("SetAvailablityList", &Menu::SetAvailablityList);
    t.op("CheckBgMusic", &Menu::CheckBgMusic);
    t.op("UpdateCurrency", &Menu::UpdateCurrency);
    t.op("OnCallBackWhatsAppGroupShare", &Menu::OnCallBackWhatsAppGroupShare);
    t.op("OnClaimDailyReward", &Menu::OnClaimDailyReward);
    t.op("OnClick", &Menu::OnClick);
    t.op("TweenMenu", &Menu::TweenMenu);
    t.op("DeTweenMenu", &Menu::DeTweenMenu);
    t.op("TweenTopBar", &Menu::TweenTopBar);
    t.op("DeTweenTopBar", &Menu::DeTweenTopBar);
    t.op("TweenSettings", &Menu::TweenSettings);
    t.op("DeTweenSettings", &Menu::DeTweenSettings);
    t.op("TweenStore", &Menu::TweenStore);
    t.op("DeTweenStore", &Menu::DeTweenStore);
    t.op("ShowAdvanceAd", &Menu::ShowAdvanceAd);
    // "levelSel 1 1.45": the placement and the two bounds of the facade's random wait.
    t.rawOp("ShowAd", engine::ArgKind::Text, false, [](Menu* self, const engine::OpArg& a) {
        // The routine starts only when the text parses into a placement and two numbers; otherwise
        // nothing is requested.
        std::string at;
        float x = 0, y = 0;
        if (parsePlacementArgs(a.text, "Menu.ShowAd", at, x, y))
            self->startRoutine(self->ShowAd(at, x, y), "ShowAd " + at);
    });
    // Bound to StartLoadGame under the name "LoadGame", because LoadGame itself just returns a
    // routine that still has to be started.
    t.op("LoadGame", &Menu::StartLoadGame);
    t.op("OnRate", &Menu::OnRate);
    t.op("OnMoreGame", &Menu::OnMoreGame);
    t.op("ShowCBigAd", &Menu::ShowCBigAd);
    t.op("OnLeaderBoard", &Menu::OnLeaderBoard);
    t.op("OnAchievements", &Menu::OnAchievements);
    t.op("SignInGoogle", &Menu::SignInGoogle);
    t.op("SignInFacebook", &Menu::SignInFacebook);
    t.op("YouTubeScribeClick", &Menu::YouTubeScribeClick);
    t.op("OnWhatsAppShareGroup", &Menu::OnWhatsAppShareGroup);
    t.op("OnWhatsAppShareNormal", &Menu::OnWhatsAppShareNormal);
    t.op("FreeCredit", &Menu::FreeCredit);
    t.op("ShowBanner", &Menu::ShowBanner);
    t.op("HideBanner", &Menu::HideBanner);
    t.op("ShowExitPage2", &Menu::ShowExitPage2);
    t.op("OnShare", &Menu::OnShare);

    // The vehicle page.
    t.op("SetCarIndex", &Menu::SetCarIndex);
    t.op("SetCarMode", &Menu::SetCarMode);
    t.query("GetCurrentPlayerIndex", &Menu::GetCurrentPlayerIndex);
    t.query("GetPrice", &Menu::GetPrice);
    t.op("TweenPlayerSelection", &Menu::TweenPlayerSelection);
    t.op("DeTweenPlayerSelection", &Menu::DeTweenPlayerSelection);
    t.op("OnPlayerSelectionClose", &Menu::OnPlayerSelectionClose);
    t.op("CheckPlayerDetail", &Menu::CheckPlayerDetail);
    t.op("SetPlayerButtons", &Menu::SetPlayerButtons);
    t.op("OnNextPlayer", &Menu::OnNextPlayer);
    t.op("OnPrePlayer", &Menu::OnPrePlayer);
    t.op("OnTapCars", &Menu::OnTapCars);
    t.op("BuyCarusingCoins", &Menu::BuyCarusingCoins);
    t.op("OnWatchToUnlockCar", &Menu::OnWatchToUnlockCar);
    t.op("OnPlayAt_Player", &Menu::OnPlayAt_Player);

    // Level selection. A click by name finds the page's button of that level.
    t.op("TweenLevelSelection", &Menu::TweenLevelSelection);
    t.op("DeTweenLevelSelection", &Menu::DeTweenLevelSelection);
    t.op("SetPosition", &Menu::SetPosition);
    t.rawOp("OnLevelClick", engine::ArgKind::Int, false, [](Menu* self, const engine::OpArg& a) {
        int no = 0;
        // A text that is not a number stops here with a warning, so it is not taken for level 0.
        if (!a.toInt(no)) {
            engine::Log::warn("Menu.OnLevelClick needs a level number, got \"" + a.text + "\"");
            return;
        }
        // Takes the same path as a real click, click check and lock check included; the button may
        // be null.
        self->OnLevelClick(no, self->levelButton(no));
    });
    t.op("OnWatchToUnlockLevel", &Menu::OnWatchToUnlockLevel);
    t.op("CallBackUnlockLevelByVideo", &Menu::CallBackUnlockLevelByVideo);
}

}  // namespace game
