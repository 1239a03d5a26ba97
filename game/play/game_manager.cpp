// The level controller. Everything runs on the main thread in hooks, button handlers, delayed calls
// and routines; every delay counts game time, so the pause (time scale 0) holds them all.
// This file holds the rules, the hooks, pause and leaving, sound, the pass-throughs, the driving
// controls and the bind table; set-up and timer, completion, failure, lucky boxes and parking live
// in the game_manager_*.cpp beside it.
// Depends on game_manager.h, the kits' cameras, car controller and brake button, the tween layer,
// the facade (game/services/j_all_calls.h) and the live instances of the services that live
// elsewhere (analytics, the video network, the popup; the gear lever by name).
#include "game/play/game_manager.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/common/instances.h"
#include "game/play/game_manager_common.h"
#include "game/progress/game_data.h"
#include "game/rewards/pop_up_manager.h"
#include "game/services/j_all_calls.h"
#include "kits/motorbike/bike_camera.h"
#include "kits/vehicle/car_camera.h"
#include "kits/vehicle/car_controller.h"
#include "kits/vehicle/drive_controls.h"

namespace game {

using engine::GameObject;
using engine::Log;
using engine::Vec2;

using namespace gm;

// ---- the rules ------------------------------------------------------------------------------

float GameManager::LevelSeconds(int rawLevel) {
    // Indexed directly by the raw level, 0 to 20, so the array size and the range check below have
    // to change together. Raw level 9 gives 280 s and 10 gives 360 s; -1 or 21 falls outside and
    // gets the fixed 340 s.
    static constexpr float table[21] = {145, 180, 180, 180, 240, 220, 220, 220, 200, 280, 360,
                                        280, 280, 280, 280, 280, 300, 300, 300, 300, 300};
    if (rawLevel < 0 || rawLevel > 20) return 340;
    return table[rawLevel];
}

// Both parts are floored before printing, because %.0f alone would round and could show 59.9 s as
// "0:60". For 125.7 s the minutes are 2 and the rest 5.7 floors to 5, printed with two digits as
// "2:05".
std::string GameManager::TimerDisplay(float secondsLeft) {
    double minutes = std::floor(static_cast<double>(secondsLeft) / 60.0);
    double seconds = std::floor(static_cast<double>(secondsLeft) - minutes * 60.0);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.0f:%02.0f", minutes, seconds);
    return buf;
}

// Takes a 64-bit sum so that callers can add or multiply before the range is cut to int.
// 2147483657 comes back as 2147483647 instead of wrapping to a negative total.
int GameManager::ClampedTotal(std::int64_t total) {
    constexpr std::int64_t lo = std::numeric_limits<int>::min();
    constexpr std::int64_t hi = std::numeric_limits<int>::max();
    return static_cast<int>(total < lo ? lo : total > hi ? hi : total);
}

int GameManager::RunScore(double runSeconds, int starCount) {
    // Written as a negated comparison so that NaN also ends here with 0, along with zero and
    // negative times.
    if (!(runSeconds > 0)) return 0;
    // Whole seconds count, 20 points for each star: 42.9 s with 3 stars is 42 * 3 * 20 = 2520. The
    // cap on the next line keeps a huge time within int range, and the product is formed in 64
    // bits before ClampedTotal cuts it.
    double whole = std::trunc(runSeconds);
    if (whole > static_cast<double>(std::numeric_limits<int>::max())) whole = std::numeric_limits<int>::max();
    return ClampedTotal(static_cast<std::int64_t>(whole) * starCount * 20);
}

std::vector<int> GameManager::AchievementsFor(int rawLevel, bool vehicle3OfClass1Unlocked) {
    // Pairs of raw level and achievement number. Levels 15 and 10 both give achievement 3, and a
    // level without a pair gives nothing. Raw level 6 with the vehicle flag set returns {5, 7};
    // the flag adds its 7 whatever the level is.
    static constexpr std::pair<int, int> byLevel[] = {{1, 1}, {12, 2}, {15, 3}, {10, 3}, {8, 4}, {6, 5}, {4, 6}};
    std::vector<int> out;
    for (auto [level, ach] : byLevel)
        if (rawLevel == level) out.push_back(ach);
    if (vehicle3OfClass1Unlocked) out.push_back(7);
    return out;
}

// The six results are the six possible orders of 1, 2 and 3, so each number appears once whatever
// r is. 4 gives {3, 1, 2}; 1 and any value outside 2 to 6 take the default, the plain order.
std::array<int, 3> GameManager::LuckyOrder(int r) {
    switch (r) {
        case 2: return {2, 1, 3};
        case 3: return {3, 2, 1};
        case 4: return {3, 1, 2};
        case 5: return {1, 3, 2};
        case 6: return {2, 3, 1};
        default: return {1, 2, 3};
    }
}

// Keeps the result between 0 and imageCount, so a caller can use it as a loop bound over the star
// images: 5 stars with 3 images light 3, and -1 lights none.
int GameManager::StarsToLight(int starCount, int imageCount) {
    if (starCount < 0) starCount = 0;
    return starCount < imageCount ? starCount : imageCount;
}

int GameManager::EntryOrFirst(int number, std::size_t listSize, bool entryPresent) {
    // Numbered lists count from 1, so a list of size 5 offers entries 1 to 4 and number 5 falls
    // back to 1. The fallback is returned without a look at the list, so a caller still has to
    // cope with entry 1 being absent.
    if (number >= 1 && static_cast<std::size_t>(number) < listSize && entryPresent) return number;
    return 1;
}

// ---- hooks ----------------------------------------------------------------------------------

void GameManager::Awake() {
    GameData::touch();
    reportMissingFields();
    CheckMusic();
}

void GameManager::Start() {
    // This is a static of GameData, so without the reset the count from the previous run would
    // carry over into this one.
    GameData::starCollected = 3;
    GameData::SetCanSavePlayerTo("false");
    SetSkyBox();
    setActive(canvasPages, true);
    instance = this;
    claim(this);
    GameData::listenToCoins(this);
    invoke<&GameManager::HideBanner>(2.0f);
    SetCar();
    HideAllInGameContent();
    Log::debug("Hiding Content");
    SetAvailablityList();
    UpdateCurency();
    // Queued last, so the set-up above has finished when StartGame runs at 0.5 s; the HideBanner
    // call queued earlier in this method follows later, at 2 s.
    invoke<&GameManager::StartGame>(0.5f);
}

void GameManager::Update() {
    // The timer is handled before the back key, so a key press that pauses the game takes effect
    // after this frame's timer step.
    TimerHandler();
    HandleBackEvent();
}

// A scene that leaves a reference empty is a scene error: name each one once, when the scene loads.
// Entry 0 of the numbered lists is never used and may stay empty.
void GameManager::reportMissingFields() const {
    // The check walks the fields registered in the bind table at the end of this file. A reference
    // member without a t.field line there is not looked at, and without type information the check
    // ends silently.
    const engine::TypeInfo* type = typeInfo();
    if (!type) return;
    // Compared with the registered field names as text. If one of these lists is renamed in the
    // bind table, it has to be renamed here too, or its unused entry 0 will be reported as not
    // set.
    static const std::vector<std::string> numbered = {"Levels", "carPos", "rally", "retro", "bike",
                                                      "luckyBoxes", "rewardNo", "exploder"};
    // Reads a field through its codec and looks at the resulting value, so one test serves single
    // fields and list entries. A codec that cannot produce a value, or a kind other than the three
    // handled here, counts as not empty and so causes no error line.
    auto isEmpty = [](const engine::Codec* c, const void* p) {
        if (!c->toValue) return false;
        engine::Value v = c->toValue(p);
        // A template reference is held as text, so it is empty when the string is empty; object
        // and component references arrive as an ObjectValue and are empty when its object pointer
        // is null.
        if (c->kind == engine::FieldKind::TemplateRef) {
            const std::string* s = std::get_if<std::string>(&v);
            return !s || s->empty();
        }
        if (c->kind == engine::FieldKind::ObjectRef || c->kind == engine::FieldKind::ComponentRef) {
            const auto* o = std::get_if<engine::ObjectValue>(&v);
            return !o || !o->object;
        }
        return false;
    };
    // The cast is there because this method is const while f.address is given a plain pointer; the
    // loop below just reads sizes and values through it.
    auto* self = const_cast<GameManager*>(this);
    for (const engine::FieldInfo& f : type->fields) {
        // Static fields belong to the class and not to the scene object, so they are left out.
        // player is left out by name, which means an empty one at load is not reported.
        if (f.isStatic() || f.name == "player") continue;
        const engine::Codec* c = f.codec;
        void* p = f.address(self);
        if (c->kind == engine::FieldKind::List && c->element &&
            (c->element->kind == engine::FieldKind::ObjectRef || c->element->kind == engine::FieldKind::ComponentRef ||
             c->element->kind == engine::FieldKind::TemplateRef)) {
            std::size_t n = c->listSize(p);
            bool skipFirst = std::find(numbered.begin(), numbered.end(), f.name) != numbered.end();
            // A numbered list with a single entry holds nothing but the unused entry 0, so it
            // counts as empty just like an ordinary list of size 0. With size 4, a numbered list
            // has entries 1 to 3 checked and an ordinary one entries 0 to 3.
            if (n <= (skipFirst ? 1u : 0u)) {
                Log::error("GameManager: scene field \"" + f.name + "\" is an empty list");
                continue;
            }
            for (std::size_t i = skipFirst ? 1 : 0; i < n; ++i)
                if (isEmpty(c->element, c->listAt(p, i)))
                    Log::error("GameManager: scene field \"" + f.name + "[" + std::to_string(i) + "]\" is not set");
        } else if (c->kind == engine::FieldKind::ObjectRef || c->kind == engine::FieldKind::ComponentRef ||
                   c->kind == engine::FieldKind::TemplateRef) {
            if (isEmpty(c, p)) Log::error("GameManager: scene field \"" + f.name + "\" is not set");
        }
    }
}

// ---- back key and pause ---------------------------------------------------------------------

void GameManager::HandleBackEvent() {
    // The key is left alone while another page is open or the popup claims it, so one press does
    // not act on two screens at once.
    if (!engine::Input::getKeyDown("escape") || isPageThere || askLive(&PopUpManager::holdsBackKey)) return;
    // Whether the game is paused is read from the panel itself and not from a separate flag, so
    // the same key opens and closes it. An empty pausePanel reference counts as not paused.
    GameObject* p = pausePanel.get();
    if (p && p->activeInHierarchy()) OnHidePause();
    else OnPauseBtn();
}

void GameManager::OnPauseBtn() {
    OnClick();
    // The listener volume and the time scale are global settings, not state of this object. All
    // three ways out of the panel, OnHidePause, OnHomePause and OnRetryPause, therefore put the
    // scale back to 1 and the volume back to 1 if sound is on; a new way out has to do the same.
    engine::AudioListener::setVolume(0);
    engine::Time::setTimeScale(0);
    HideAllInGameContent();
    invoke<&GameManager::ShowBanner>(0.45f);
    startRoutine(ShowAd("paused", 0, 0), "ShowAd");
    setActive(pausePanel, true);
}

void GameManager::OnHidePause() {
    OnClick();
    HideBanner();
    if (soundOn()) engine::AudioListener::setVolume(1);
    engine::Time::setTimeScale(1);
    ShowAllInGameContent();
    setActive(pausePanel, false);
    // Settles the volume in both directions, 1 or 0 according to soundOn(), where the check
    // further up can only raise it.
    CheckSound();
}

void GameManager::OnHomePause() {
    OnClick();
    // Must come before the routine starts. LoadMenu waits in game time, so with the scale still at
    // 0 it would stop at its first wait and the menu scene would not load.
    engine::Time::setTimeScale(1);
    setActive(pausePanel, false);
    if (soundOn()) engine::AudioListener::setVolume(1);
    startRoutine(LoadMenu(), "LoadMenu");
}

void GameManager::OnRetryPause() {
    OnClick();
    // As in OnHomePause, time has to run again first, or the waits in LoadLevelAgain would not
    // end.
    engine::Time::setTimeScale(1);
    if (soundOn()) engine::AudioListener::setVolume(1);
    setActive(pausePanel, false);
    startRoutine(LoadLevelAgain(), "LoadLevelAgain");
}

// ---- leaving the scene ----------------------------------------------------------------------

void GameManager::showLoadingTip() {
    // With no tips there is no valid index to draw, so the text already on the loading panel
    // stays.
    if (msg.empty()) return;
    // The size is passed as the upper end, which relies on range leaving that end out for ints:
    // five tips give indexes 0 to 4.
    int r = engine::Random::range(0, static_cast<int>(msg.size()));
    setText(loadingMsg, msg[static_cast<std::size_t>(r)]);
}

engine::Routine GameManager::LoadMenu() {
    ShowBanner();
    if (JAllCalls* f = facade()) f->HideAll();
    setActive(luckyPanel, false);
    setActive(loadingPanel, true);
    showLoadingTip();
    // The four waits add up to 5.1 s of game time (0.65 + 0.45 + 1 + 3), during which the loading
    // panel and its tip stay up.
    co_await engine::WaitForSeconds{0.65f};
    co_await engine::WaitForSeconds{0.45f};
    co_await engine::WaitForSeconds{1.0f};
    co_await engine::WaitForSeconds{3.0f};
    // The facade is fetched again after the waits and not kept in a variable across them, since a
    // pointer taken before could be stale by now. The second HideAll covers whatever was shown
    // while the routine was waiting.
    if (JAllCalls* f = facade()) f->HideAll();
    if (engine::Engine* e = engine::Engine::current()) e->loadScene(kMenuScene);
}

engine::Routine GameManager::LoadLevelAgain() {
    ShowBanner();
    setActive(luckyPanel, false);
    if (JAllCalls* f = facade()) f->HideAll();
    setActive(loadingPanel, true);
    showLoadingTip();
    // These waits total 4.5 s of game time, so whoever starts the routine has to make sure the
    // time scale is not 0.
    co_await engine::WaitForSeconds{0.5f};
    co_await engine::WaitForSeconds{1.0f};
    co_await engine::WaitForSeconds{3.0f};
    // The controller of the newly loaded scene goes through Start again, which sets starCollected
    // back to 3. Static members such as levelFailedCount are not tied to the scene object and
    // outlive the load.
    if (engine::Engine* e = engine::Engine::current()) e->loadScene(kInGameScene);
}

// The text is taken by value because it is used after a wait. The routine can outlast its caller,
// and a reference would then point at a string already destroyed, such as the local one in
// showAdFromText.
engine::Routine GameManager::ShowAd(std::string at, float xval, float yval) {
    co_await engine::WaitForSeconds{0};
    if (JAllCalls* f = facade()) f->ShowAdAt(at, xval, yval);
}

// ---- sound ----------------------------------------------------------------------------------

void GameManager::OnClick() {
    // Survives the scene load, so a click on a button that leaves the scene is still heard.
    if (GameObject* s = soundAtCamera("ButtonClick")) s->survivesSceneLoads = true;
}

// Plays the click sound and nothing more; this method does not itself change any camera.
void GameManager::OnSwitchCamera() { OnClick(); }

void GameManager::CheckSound() { engine::AudioListener::setVolume(soundOn() ? 1.0f : 0.0f); }

void GameManager::FirstTimeSoundOn() {
    // The flag is stored as 1 after the first run, so later calls return here and a player who has
    // since switched the sound off keeps that choice.
    if (prefInt("OneTimeSoundCheck") != 0) return;
    setPrefText("Sound", "On");
    setPrefInt("OneTimeSoundCheck", 1);
    engine::AudioListener::setVolume(1);
}

// The toast goes to the notification service when there is one; the log keeps it either way.
void GameManager::say(const std::string& message) const {
    Log::info("GameManager toast: " + message);
    toast(message);
}

// ---- small screens and pass-throughs ----------------------------------------------------------

void GameManager::TryEnableLv() { setActive(lcPPage, true); }

void GameManager::CallBackOnYouTubeSubscripe() {
    SetAvailablityList();
    callLive(&PopUpManager::SetMessage, TypeOfButton::ok, TypeOfMessage::youtubsubsSucc);
}

// This handler and those that follow, down to HideBanner, ask for the facade on each call and do
// nothing when there is none, so the scene also runs without it. Some share the same body, such as
// OnRateByWin and OnRateNormal, but each is registered under its own name in the bind table, so
// they cannot simply be merged.
void GameManager::OnLeaderBoard() {
    if (JAllCalls* f = facade()) f->ShowLeaderboard();
}
void GameManager::OnAchievements() {
    if (JAllCalls* f = facade()) f->ShowAchivements();
}
void GameManager::OnShare() {
    if (JAllCalls* f = facade()) f->Share();
}
void GameManager::OnMoreGame() {
    if (JAllCalls* f = facade()) f->ShowMoreGames();
}
void GameManager::OnRateByWin() {
    if (JAllCalls* f = facade()) f->OnRate();
}
void GameManager::OnRateNormal() {
    if (JAllCalls* f = facade()) f->OnRate();
}
void GameManager::FreeCredit() {
    if (JAllCalls* f = facade()) f->ShowFreeCredit();
}
void GameManager::YouTubeScribeClick() {
    if (JAllCalls* f = facade()) f->OnYoutubeSubscribeClick();
}
void GameManager::ShowBanner() {
    if (JAllCalls* f = facade()) f->ShowBanner();
}
void GameManager::ShowCBannerAd() {
    if (JAllCalls* f = facade()) f->ShowBanner();
}
void GameManager::HideBanner() {
    if (JAllCalls* f = facade()) f->HideBanner();
}

// ---- driving controls (scene side) --------------------------------------------------------------

void GameManager::setBrakeLayout(int index) {
    GameObject* b = brakeNormal.get();
    auto* rt = b ? b->getComponent<engine::RectTransform>() : nullptr;
    if (!rt) return;
    // Both anchors are set to the same corner, so the position is an offset from that point: index
    // 1 uses the lower left, any other index the lower right. The negative x therefore runs
    // inward; in a parent 1920 wide, -373 puts the pivot at x = 1547.
    Vec2 anchor = index == 1 ? Vec2{0, 0} : Vec2{1, 0};
    rt->anchorMin = anchor;
    rt->anchorMax = anchor;
    rt->setAnchoredPosition(index == 1 ? Vec2{173, 117} : Vec2{-373, 117});
}

void GameManager::CheckControl(int index) {
    // Both wheels go off before the choice is made and case 2 alone turns one on again, so
    // changing from 2 to 0 or 1 leaves no wheel on screen. An unknown index also hides both but
    // leaves the buttons and the brake as they were.
    if (engine::Image* s = carSteering.get()) s->gameObject()->SetActive(false);
    if (engine::Image* s = bikeSteering.get()) s->gameObject()->SetActive(false);
    auto interactable = [](const engine::Ref<engine::Button>& b, bool on) {
        if (engine::Button* bt = b.get()) bt->interactable = on;
    };
    // Each case makes one of the three buttons non-interactable and the other two interactable:
    // arrowBtn for 0, accelBtn for 1, steeringBtn for 2. Setting all three every time means the
    // result does not depend on the mode that was active before.
    switch (index) {
        case 0:
            setBrakeLayout(0);
            interactable(steeringBtn, true);
            interactable(accelBtn, true);
            interactable(arrowBtn, false);
            break;
        case 1:
            setBrakeLayout(1);
            interactable(accelBtn, false);
            interactable(steeringBtn, true);
            interactable(arrowBtn, true);
            break;
        case 2:
            setBrakeLayout(2);
            interactable(accelBtn, true);
            interactable(arrowBtn, true);
            // Class 3 gets the bike wheel and every other class the car wheel. An empty
            // bikeSteering does not fall back to the car wheel; class 3 then simply shows none.
            if (vehicleClass() == 3) {
                if (engine::Image* s = bikeSteering.get()) s->gameObject()->SetActive(true);
            } else if (engine::Image* s = carSteering.get()) {
                s->gameObject()->SetActive(true);
            }
            interactable(steeringBtn, false);
            break;
        default: break;
    }
}

void GameManager::ChangeController(int index) {
    // The range test keeps the brake where it is for an unknown index, because setBrakeLayout
    // would treat any value but 1 as the right-hand layout. CheckControl still runs in that case
    // and hides both wheels.
    if (index >= 0 && index <= 2) setBrakeLayout(index);
    CheckControl(index);
}

void GameManager::EnableSteering() {
    // Picks the wheel by the same class rule as CheckControl but only switches it on; the other
    // wheel, the brake layout and the buttons are left alone.
    const engine::Ref<engine::Image>& wheel = vehicleClass() == 3 ? bikeSteering : carSteering;
    if (engine::Image* s = wheel.get()) s->gameObject()->SetActive(true);
}

void GameManager::Accelerat() {
    // The engine sound reacts to the pedal in gear 1 alone; in any other gear the press changes
    // neither the flag nor the volume.
    if (currentGear() != 1) return;
    isPressedAccel = true;
    // Both volume ramps share the one accelRoutine handle. Stopping the running ramp first keeps a
    // quick press and release from having IncreaseVolue and DownVolue change the same volume at
    // the same time.
    stopRoutine(accelRoutine);
    accelRoutine = startRoutine(IncreaseVolue(), "IncreaseVolue");
}

void GameManager::OnReleaseAccel() {
    if (currentGear() != 1) return;
    isPressedAccel = false;
    stopRoutine(accelRoutine);
    accelRoutine = startRoutine(DownVolue(), "DownVolue");
}

engine::Routine GameManager::IncreaseVolue() {
    // Thirty steps of 0.01 raise the volume by about 0.30, for example from 0.2 to 0.5, over at
    // least 0.3 s of game time. It adds to the current volume and does not aim at a fixed level.
    // The source is looked up at each step, so one that disappears halfway is skipped.
    for (int i = 0; i < 30; ++i) {
        if (engine::AudioSource* a = acceleration.get()) a->volume += 0.01f;
        co_await engine::WaitForSeconds{0.01f};
    }
}

engine::Routine GameManager::DownVolue() {
    // The same thirty steps with the opposite sign, about 0.30 in total, so the step count and
    // size here should change together with those in IncreaseVolue.
    for (int i = 0; i < 30; ++i) {
        if (engine::AudioSource* a = acceleration.get()) a->volume -= 0.01f;
        co_await engine::WaitForSeconds{0.01f};
    }
}

void GameManager::OnBrake() {
    if (engine::AudioSource* s = brakeSource.get()) s->Play();
}

// ---- level props --------------------------------------------------------------------------------

void GameManager::ShowDirection(int d) {
    engine::RawImage* img = directionImage.get();
    if (!img) return;
    img->setEnabled(true);
    // Signs count from 0, unlike the numbered lists, so four textures accept 0 to 3. For a number
    // outside the list the image keeps the texture it already has.
    if (d >= 0 && d < static_cast<int>(dImage.size())) {
        img->texture = dImage[static_cast<std::size_t>(d)];
    } else if (!warnedSign_) {
        warnedSign_ = true;  // once per scene: signs are passed many times
        Log::warn("GameManager: no direction sign " + std::to_string(d) + " in dImage");
    }
}

// ---- registration -------------------------------------------------------------------------------

namespace {
using RoutineOf = engine::Routine (GameManager::*)();

// An operation that starts the routine of the same name.
void routineOp(engine::TypeBuilder<GameManager>& t, const char* name, RoutineOf fn) {
    // The method called by itself just returns a Routine, which has to be handed to startRoutine
    // to run; the lambda joins the two. It stores the name as a bare pointer, so the text must
    // outlive the registration, as the string literals passed below do.
    t.rawOp(name, engine::ArgKind::None, false,
            [fn, name](GameManager* g, const engine::OpArg&) { g->startRoutine((g->*fn)(), name); });
}

// "at xval yval" for ShowAd.
void showAdFromText(GameManager* g, const engine::OpArg& a) {
    std::string at;
    float x = 0, y = 0;
    // The routine starts only when the whole text could be parsed, so a malformed placement shows
    // no ad.
    if (parsePlacementArgs(a.text, "GameManager.ShowAd", at, x, y)) g->startRoutine(g->ShowAd(at, x, y), "ShowAd");
}
}  // namespace

// The names are plain text, separate from the members they stand for, so renaming a member does
// not rename its entry. Whatever looks a field or operation up by name depends on the exact
// spelling, odd ones such as "Accelerat" included. reportMissingFields also takes its list of
// fields from here.
ZV_TYPE(GameManager, engine::Behaviour) {
    t.staticField("instance", &GameManager::instance);
    t.staticField("levelFailedCount", &GameManager::levelFailedCount);
    // Level controller.
    t.field("isPageThere", &GameManager::isPageThere);
    t.field("currentPage", &GameManager::currentPage);
    t.field("_startTime", &GameManager::_startTime);
    t.field("stopTimer", &GameManager::stopTimer);
    t.field("levelTime", &GameManager::levelTime);
    t.field("currentTime", &GameManager::currentTime);
    t.field("isStartedBeap", &GameManager::isStartedBeap);
    t.field("msg", &GameManager::msg);
    t.field("player", &GameManager::player);
    // Levels, carPos, rally, retro and bike are among the numbered lists in reportMissingFields,
    // so their entry 0 may stay empty.
    t.field("Levels", &GameManager::Levels);
    t.field("carPos", &GameManager::carPos);
    t.field("rally", &GameManager::rally);
    t.field("retro", &GameManager::retro);
    t.field("bike", &GameManager::bike);
    t.field("skybox1", &GameManager::skybox1);
    t.field("skybox2", &GameManager::skybox2);
    t.field("vehicleCam", &GameManager::vehicleCam);
    t.field("bikeCam", &GameManager::bikeCam);
    t.field("carSteering", &GameManager::carSteering);
    t.field("bikeSteering", &GameManager::bikeSteering);
    t.field("bgSource", &GameManager::bgSource);
    t.field("canvasPages", &GameManager::canvasPages);
    t.field("InGameContent", &GameManager::InGameContent);
    t.field("ingameImages", &GameManager::ingameImages);
    t.field("pausePanel", &GameManager::pausePanel);
    t.field("timerText", &GameManager::timerText);
    t.field("CoinText", &GameManager::CoinText);
    t.field("loadingPanel", &GameManager::loadingPanel);
    t.field("loadingMsg", &GameManager::loadingMsg);
    t.field("luckyPanel", &GameManager::luckyPanel);
    t.field("youtubeSubs_LS", &GameManager::youtubeSubs_LS);
    t.field("freecredit_LS", &GameManager::freecredit_LS);
    t.field("lcPPage", &GameManager::lcPPage);
    // Completion and scoring.
    t.field("animatedScore", &GameManager::animatedScore);
    t.field("animatedBestScore", &GameManager::animatedBestScore);
    t.field("animatedTotalScore", &GameManager::animatedTotalScore);
    t.field("canShowLuckyPanel", &GameManager::canShowLuckyPanel);
    t.field("fireEffectPref", &GameManager::fireEffectPref);
    t.field("LevelCompletedPanel", &GameManager::LevelCompletedPanel);
    t.field("blackFadeCom", &GameManager::blackFadeCom);
    t.field("lCpage", &GameManager::lCpage);
    t.field("levelcleared", &GameManager::levelcleared);
    t.field("gamewin", &GameManager::gamewin);
    t.field("ratebyWin", &GameManager::ratebyWin);
    t.field("scoreTxt", &GameManager::scoreTxt);
    t.field("scoreBorderTxt", &GameManager::scoreBorderTxt);
    t.field("levelbestTxt", &GameManager::levelbestTxt);
    t.field("levelbestborderTxt", &GameManager::levelbestborderTxt);
    t.field("totalTxt", &GameManager::totalTxt);
    t.field("totalborderTxt", &GameManager::totalborderTxt);
    t.field("stars", &GameManager::stars);
    t.field("nextBtnLC", &GameManager::nextBtnLC);
    t.field("fadeAnimator", &GameManager::fadeAnimator);
    t.field("currancypanel", &GameManager::currancypanel);
    t.field("ifNoVip", &GameManager::ifNoVip);
    t.field("breakControl", &GameManager::breakControl);
    // Failure, crash and continue.
    t.field("rewardFor", &GameManager::rewardFor);
    t.field("isCrashed", &GameManager::isCrashed);
    t.field("saveMePanel", &GameManager::saveMePanel);
    t.field("saveMeCrash", &GameManager::saveMeCrash);
    t.field("levelFailedObj", &GameManager::levelFailedObj);
    t.field("failedRewardPage", &GameManager::failedRewardPage);
    t.field("crashSound", &GameManager::crashSound);
    t.field("startCarSound", &GameManager::startCarSound);
    t.field("canvasControl", &GameManager::canvasControl);
    // Lucky reward panel.
    t.field("minutesRewards", &GameManager::minutesRewards);
    t.field("coinsAnimationPack", &GameManager::coinsAnimationPack);
    // luckyBoxes and the next two, rewardNo and exploder, are numbered from 1 as well and are
    // named in the list in reportMissingFields.
    t.field("luckyBoxes", &GameManager::luckyBoxes);
    t.field("rewardNo", &GameManager::rewardNo);
    t.field("exploder", &GameManager::exploder);
    t.field("middlePos", &GameManager::middlePos);
    t.field("luckyBtns", &GameManager::luckyBtns);
    t.field("unluckyBtns", &GameManager::unluckyBtns);
    t.field("textForBetterThenNExtTime", &GameManager::textForBetterThenNExtTime);
    t.field("titeLuckyPanel", &GameManager::titeLuckyPanel);
    t.field("bottomTextLuckyPanel", &GameManager::bottomTextLuckyPanel);
    t.field("luckyNo", &GameManager::luckyNo);
    // Driving controls.
    t.field("brakeNormal", &GameManager::brakeNormal);
    t.field("steeringBtn", &GameManager::steeringBtn);
    t.field("accelBtn", &GameManager::accelBtn);
    t.field("arrowBtn", &GameManager::arrowBtn);
    t.field("brakeSource", &GameManager::brakeSource);
    t.field("acceleration", &GameManager::acceleration);
    t.field("isPressedAccel", &GameManager::isPressedAccel);
    // Parking.
    t.field("isFront", &GameManager::isFront);
    t.field("isback", &GameManager::isback);
    t.field("isMiddle", &GameManager::isMiddle);
    t.field("isStay", &GameManager::isStay);
    t.field("parkingImage", &GameManager::parkingImage);
    // Level props.
    t.field("directionImage", &GameManager::directionImage);
    // Not one of the numbered lists: entry 0 is a real sign here, and it is the one a
    // DirectionHandler asks for when its directionNo is left at the default 0.
    t.field("dImage", &GameManager::dImage);

    // Set-up, timer, pause, loading.
    t.op("CheckMusic", &GameManager::CheckMusic);
    t.op("SetSkyBox", &GameManager::SetSkyBox);
    t.op("SetCar", &GameManager::SetCar);
    t.op("HideAllInGameContent", &GameManager::HideAllInGameContent);
    t.op("ShowAllInGameContent", &GameManager::ShowAllInGameContent);
    t.op("SetAvailablityList", &GameManager::SetAvailablityList);
    t.op("UpdateCurency", &GameManager::UpdateCurency);
    // Not a repeat of the line above: the two spellings bind two different methods, so both
    // entries are needed.
    t.op("UpdateCurrency", &GameManager::UpdateCurrency);
    t.op("SetTimer", &GameManager::SetTimer);
    t.op("StartGame", &GameManager::StartGame);
    t.op("StartTimer", &GameManager::StartTimer);
    t.op("TimerHandler", &GameManager::TimerHandler);
    t.op("HandleBackEvent", &GameManager::HandleBackEvent);
    t.op("BeamFiveSecond", &GameManager::BeamFiveSecond);
    t.op("CheckForLevelFailedByTime", &GameManager::CheckForLevelFailedByTime);
    t.op("OnPauseBtn", &GameManager::OnPauseBtn);
    t.op("OnHidePause", &GameManager::OnHidePause);
    t.op("OnHomePause", &GameManager::OnHomePause);
    t.op("OnRetryPause", &GameManager::OnRetryPause);
    // Methods that return a Routine and take no arguments are registered through routineOp, here
    // and in the groups below, so that invoking the operation also starts the routine.
    routineOp(t, "LoadMenu", &GameManager::LoadMenu);
    routineOp(t, "LoadLevelAgain", &GameManager::LoadLevelAgain);
    routineOp(t, "BeapNow", &GameManager::BeapNow);
    // ShowAd takes a placement and two numbers, which RoutineOf has no room for, so it is
    // registered as a text operation with its own parser.
    t.rawOp("ShowAd", engine::ArgKind::Text, false, showAdFromText);
    t.op("OnClick", &GameManager::OnClick);
    t.op("OnSwitchCamera", &GameManager::OnSwitchCamera);
    t.op("CheckSound", &GameManager::CheckSound);
    t.op("FirstTimeSoundOn", &GameManager::FirstTimeSoundOn);
    t.op("TryEnableLv", &GameManager::TryEnableLv);
    t.op("CallBackOnYouTubeSubscripe", &GameManager::CallBackOnYouTubeSubscripe);
    t.op("OnLeaderBoard", &GameManager::OnLeaderBoard);
    t.op("OnAchievements", &GameManager::OnAchievements);
    t.op("OnShare", &GameManager::OnShare);
    t.op("OnMoreGame", &GameManager::OnMoreGame);
    t.op("OnRateByWin", &GameManager::OnRateByWin);
    t.op("OnRateNormal", &GameManager::OnRateNormal);
    t.op("FreeCredit", &GameManager::FreeCredit);
    t.op("YouTubeScribeClick", &GameManager::YouTubeScribeClick);
    t.op("ShowBanner", &GameManager::ShowBanner);
    t.op("ShowCBannerAd", &GameManager::ShowCBannerAd);
    t.op("HideBanner", &GameManager::HideBanner);
    // Completion and scoring.
    t.op("OnFinished", &GameManager::OnFinished);
    routineOp(t, "LoadLevelCompleteWithEffect", &GameManager::LoadLevelCompleteWithEffect);
    routineOp(t, "StartBreaking", &GameManager::StartBreaking);
    t.op("LoadEffect", &GameManager::LoadEffect);
    t.op("OnLevelCompleted", &GameManager::OnLevelCompleted);
    t.op("UnLockNextLevel", &GameManager::UnLockNextLevel);
    t.op("SetScore", &GameManager::SetScore);
    t.op("TweenLevelCompleted", &GameManager::TweenLevelCompleted);
    t.op("DeTweenLevelCompleted", &GameManager::DeTweenLevelCompleted);
    routineOp(t, "Scoring", &GameManager::Scoring);
    routineOp(t, "BestScoring", &GameManager::BestScoring);
    routineOp(t, "TotalScoring", &GameManager::TotalScoring);
    t.op("SubmitScoreToLead", &GameManager::SubmitScoreToLead);
    t.op("UnLockAch", &GameManager::UnLockAch);
    t.op("OnPlayCom", &GameManager::OnPlayCom);
    t.op("OnRetryCom", &GameManager::OnRetryCom);
    t.op("OnHomeCom", &GameManager::OnHomeCom);
    t.op("OnBacKButton", &GameManager::OnBacKButton);
    // Failure, crash and continue.
    t.op("OnSaveMe", &GameManager::OnSaveMe);
    t.op("OnUseCoinsToContinue", &GameManager::OnUseCoinsToContinue);
    t.op("OnWatchToContinue", &GameManager::OnWatchToContinue);
    t.op("OnCloseSaveMe", &GameManager::OnCloseSaveMe);
    t.op("SaveFor20Sec", &GameManager::SaveFor20Sec);
    t.op("LevelFailedByCrash", &GameManager::LevelFailedByCrash);
    t.op("LevelFailedByCrashDelay", &GameManager::LevelFailedByCrashDelay);
    t.op("TweenSaveMeCrash", &GameManager::TweenSaveMeCrash);
    t.op("DeTweenSaveMeCrash", &GameManager::DeTweenSaveMeCrash);
    t.op("OnSaveMeCrash", &GameManager::OnSaveMeCrash);
    t.op("OnCancleSaveMeCrash", &GameManager::OnCancleSaveMeCrash);
    t.op("OnSaveMeCallBackContinue", &GameManager::OnSaveMeCallBackContinue);
    t.op("ShowLevelFailed", &GameManager::ShowLevelFailed);
    t.op("OnRetryFail", &GameManager::OnRetryFail);
    t.op("OnHomeFail", &GameManager::OnHomeFail);
    t.op("OnBackFail", &GameManager::OnBackFail);
    t.op("OnWatchToGetCoins", &GameManager::OnWatchToGetCoins);
    t.op("OnCallBackVideo", &GameManager::OnCallBackVideo);
    // Lucky reward panel.
    t.op("CheckForLuckyPanelElseLoadMenu", &GameManager::CheckForLuckyPanelElseLoadMenu);
    t.op("SwipeTheLuckyBoxes", &GameManager::SwipeTheLuckyBoxes);
    t.op("ShowRewards", &GameManager::ShowRewards);
    routineOp(t, "ShowLuckyReward", &GameManager::ShowLuckyReward);
    t.op("OnLucky", &GameManager::OnLucky);
    t.op("OnUnlucky", &GameManager::OnUnlucky);
    t.op("DisableLuckButtons", &GameManager::DisableLuckButtons);
    t.op("OnClaim10Min", &GameManager::OnClaim10Min);
    t.op("XCoinsClaim", &GameManager::XCoinsClaim);
    routineOp(t, "AnimateCoins", &GameManager::AnimateCoins);
    // Driving controls.
    t.op("CheckControl", &GameManager::CheckControl);
    // ChangeController already calls CheckControl with the same index, so a button needs to be
    // wired to just one of the two.
    t.op("ChangeController", &GameManager::ChangeController);
    t.op("EnableSteering", &GameManager::EnableSteering);
    t.op("Accelerat", &GameManager::Accelerat);
    t.op("OnReleaseAccel", &GameManager::OnReleaseAccel);
    t.op("OnBrake", &GameManager::OnBrake);
    // Parking.
    t.op("OnPark", &GameManager::OnPark);
    t.op("OnNotPark", &GameManager::OnNotPark);
    t.op("OnParkGear", &GameManager::OnParkGear);
    t.op("StopParking", &GameManager::StopParking);
    t.op("OnLeavePark", &GameManager::OnLeavePark);
    routineOp(t, "CheckForParking", &GameManager::CheckForParking);
    // Level props.
    t.op("ShowDirection", &GameManager::ShowDirection);
}

}  // namespace game
