// The level controller. Everything runs on the main thread in hooks, button handlers, delayed calls
// and routines; every delay counts game time, so the pause (time scale 0) holds them all.
// Depends on game_manager.h, the kits' cameras, car controller and brake button, the tween layer,
// the facade (game/services/j_all_calls.h) and name-based forwards for the services that live
// elsewhere (analytics, the video network, the popup, the gear lever).
#include "game/play/game_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "game/common/instances.h"
#include "game/play/fall_handler.h"
#include "game/progress/game_data.h"
#include "game/services/j_all_calls.h"
#include "kits/motorbike/bike_camera.h"
#include "kits/vehicle/car_camera.h"
#include "kits/vehicle/car_controller.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/player_locator.h"

namespace game {

using engine::GameObject;
using engine::Log;
using engine::Quat;
using engine::Tween;
using engine::TweenParams;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr engine::EaseType kEaseBounce = engine::EaseType::easeOutBounce;
constexpr engine::EaseType kEaseLinear = engine::EaseType::linear;
constexpr float kPanelAway = 2048;
constexpr int kContinuePrice = 200;
constexpr float kContinueSeconds = 60;
constexpr int kVideoCoins = 500;
constexpr int kMinutesCoins = 250;
constexpr float kMinutesEvery = 60;
constexpr const char* kMenuScene = "Menu";
constexpr const char* kInGameScene = "InGame";

float now() { return engine::Time::time(); }

JAllCalls* facade() { return JAllCalls::instance.get(); }

void setActive(const GameManager::ObjRef& r, bool on) {
    if (GameObject* g = r.get()) g->SetActive(on);
}

template <class T>
T* at(const std::vector<engine::Ref<T>>& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(i)].get();
}

void moveLocal(GameObject* g, Vec3 to, float time, float delay, engine::EaseType ease) {
    if (!g) return;
    Tween::moveTo(g, TweenParams{{"x", to.x}, {"y", to.y}, {"z", to.z}, {"islocal", true}, {"time", time},
                                 {"delay", delay}, {"easetype", ease}});
}

// The panels of the level screens: in at the centre, away downwards or upwards.
void panelIn(const GameManager::ObjRef& r) { moveLocal(r.get(), {0, 0, 0}, 1, 0, kEaseBounce); }
void panelOut(const GameManager::ObjRef& r) { moveLocal(r.get(), {0, -kPanelAway, 0}, 1, 0, kEaseBounce); }
void panelUp(const GameManager::ObjRef& r) { moveLocal(r.get(), {0, kPanelAway, 0}, 1, 0, kEaseBounce); }

void scaleTo(GameObject* g, Vec3 to, float time, float delay, engine::EaseType ease) {
    if (!g) return;
    Tween::scaleTo(g, TweenParams{{"x", to.x}, {"y", to.y}, {"z", to.z}, {"islocal", true}, {"time", time},
                                  {"delay", delay}, {"easetype", ease}});
}

// Scale to zero in x and y only, as the level-failed page leaves.
void shrinkPage(GameObject* g) {
    if (!g) return;
    Tween::scaleTo(g, TweenParams{{"x", 0.0f}, {"y", 0.0f}, {"time", 1.0f}, {"delay", 0.0f}, {"easetype", kEaseBounce},
                                  {"islocal", true}});
}

void setFade(const engine::Ref<engine::Animator>& a, bool in) {
    if (engine::Animator* an = a.get()) an->SetBool("In", in);
}

void setCanvas(const engine::Ref<engine::Canvas>& c, bool on) {
    if (engine::Canvas* cv = c.get()) cv->setEnabled(on);
}

void setText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (engine::Text* tx = t.get()) tx->text = s;
}

// The current gear of the level's lever (drive when the scene has no lever type at all).
int currentGear() {
    const engine::TypeInfo* t = engine::Registry::find("GearManager");
    const engine::FieldInfo* f = t ? t->findField("gearisIn") : nullptr;
    if (!f || !f->isStatic() || !f->codec->toValue) return 1;
    engine::Value v = f->codec->toValue(f->staticAddress);
    const int* gear = std::get_if<int>(&v);
    return gear ? *gear : 1;
}

// Sound objects made from resources sit at the main camera when there is one.
GameObject* soundAtCamera(const char* resource) {
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    GameObject* s = e->instantiate(engine::TemplateRef{resource});
    if (!s) return nullptr;
    if (engine::Camera* cam = engine::Camera::main()) s->transform.setPosition(cam->transform().position());
    return s;
}

// The level after the stored one; a hand-edited store at the top of the range stays there.
int nextLevelNumber() { return GameManager::ClampedTotal(static_cast<std::int64_t>(GameData::GetLevel()) + 1); }

// Vehicle class as the rest of the level uses it: 1 rally, 2 retro, anything else the motorbike.
int vehicleClass() {
    int m = GameData::GetCarMode();
    return m == 1 || m == 2 ? m : 3;
}

}  // namespace

// ---- the rules ------------------------------------------------------------------------------

float GameManager::LevelSeconds(int rawLevel) {
    static constexpr float table[21] = {145, 180, 180, 180, 240, 220, 220, 220, 200, 280, 360,
                                        280, 280, 280, 280, 280, 300, 300, 300, 300, 300};
    if (rawLevel < 0 || rawLevel > 20) return 340;
    return table[rawLevel];
}

std::string GameManager::TimerDisplay(float secondsLeft) {
    double minutes = std::floor(static_cast<double>(secondsLeft) / 60.0);
    double seconds = std::floor(static_cast<double>(secondsLeft) - minutes * 60.0);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.0f:%02.0f", minutes, seconds);
    return buf;
}

int GameManager::ClampedTotal(std::int64_t total) {
    constexpr std::int64_t lo = std::numeric_limits<int>::min();
    constexpr std::int64_t hi = std::numeric_limits<int>::max();
    return static_cast<int>(total < lo ? lo : total > hi ? hi : total);
}

int GameManager::RunScore(double runSeconds, int starCount) {
    if (!(runSeconds > 0)) return 0;
    double whole = std::trunc(runSeconds);
    if (whole > static_cast<double>(std::numeric_limits<int>::max())) whole = std::numeric_limits<int>::max();
    return ClampedTotal(static_cast<std::int64_t>(whole) * starCount * 20);
}

std::vector<int> GameManager::AchievementsFor(int rawLevel, bool vehicle3OfClass1Unlocked) {
    static constexpr std::pair<int, int> byLevel[] = {{1, 1}, {12, 2}, {15, 3}, {10, 3}, {8, 4}, {6, 5}, {4, 6}};
    std::vector<int> out;
    for (auto [level, ach] : byLevel)
        if (rawLevel == level) out.push_back(ach);
    if (vehicle3OfClass1Unlocked) out.push_back(7);
    return out;
}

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

int GameManager::StarsToLight(int starCount, int imageCount) {
    if (starCount < 0) starCount = 0;
    return starCount < imageCount ? starCount : imageCount;
}

int GameManager::EntryOrFirst(int number, std::size_t listSize, bool entryPresent) {
    if (number >= 1 && static_cast<std::size_t>(number) < listSize && entryPresent) return number;
    return 1;
}

std::vector<std::string> GameManager::defaultTips() {
    return {
        "Always choose fastest vehicles to complete on time",
        "Use of Seat Belt Safety Restraint Saves Lives",
        "Wearing your seat belt is legally required and for good reason",
        "Wear Your Seat Belt While Driving",
        "Upgrade your  vehicle for better performance ",
        "Rate if you like the game, Rating will help improve the game ",
        "Follow us on facebook to get new free games",
        "Subscribe to our channel for tip and trick for game play",
    };
}

// ---- hooks ----------------------------------------------------------------------------------

void GameManager::Awake() {
    GameData::touch();
    reportMissingFields();
    CheckMusic();
}

void GameManager::Start() {
    GameData::starCollected = 3;
    GameData::SetCanSavePlayerTo("false");
    SetSkyBox();
    setActive(canvasPages, true);
    instance = this;
    invoke(2.0f, "HideBanner");
    SetCar();
    HideAllInGameContent();
    Log::debug("Hiding Content");
    SetAvailablityList();
    UpdateCurency();
    invoke(0.5f, "StartGame");
}

void GameManager::Update() {
    TimerHandler();
    HandleBackEvent();
}

// A scene that leaves a reference empty is a scene error: name each one once, when the scene loads.
// Entry 0 of the numbered lists is never used and may stay empty.
void GameManager::reportMissingFields() const {
    const engine::TypeInfo* type = typeInfo();
    if (!type) return;
    static const std::vector<std::string> numbered = {"Levels", "carPos", "rally", "retro", "bike",
                                                      "luckyBoxes", "rewardNo", "exploder"};
    auto isEmpty = [](const engine::Codec* c, const void* p) {
        if (!c->toValue) return false;
        engine::Value v = c->toValue(p);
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
    auto* self = const_cast<GameManager*>(this);
    for (const engine::FieldInfo& f : type->fields) {
        if (f.isStatic() || f.name == "player") continue;
        const engine::Codec* c = f.codec;
        void* p = f.address(self);
        if (c->kind == engine::FieldKind::List && c->element &&
            (c->element->kind == engine::FieldKind::ObjectRef || c->element->kind == engine::FieldKind::ComponentRef ||
             c->element->kind == engine::FieldKind::TemplateRef)) {
            std::size_t n = c->listSize(p);
            bool skipFirst = std::find(numbered.begin(), numbered.end(), f.name) != numbered.end();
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

// ---- set-up ---------------------------------------------------------------------------------

bool GameManager::musicOn() const { return prefText("Music") == "On"; }
bool GameManager::soundOn() const { return prefText("Sound") == "On"; }

void GameManager::CheckMusic() {
    if (engine::AudioSource* s = bgSource.get()) s->setEnabled(musicOn());
}

void GameManager::SetSkyBox() {
    engine::RenderSettings::skybox = GameData::GetLevel() % 2 != 0 ? skybox2 : skybox1;
}

const engine::TemplateRef* GameManager::vehicleTemplate(int carMode, int vehicleNo) const {
    const std::vector<engine::TemplateRef>& list = carMode == 1 ? rally : carMode == 2 ? retro : bike;
    auto present = [&](int n) { return n >= 1 && n < static_cast<int>(list.size()) && !list[static_cast<std::size_t>(n)].empty(); };
    int entry = EntryOrFirst(vehicleNo, list.size(), present(vehicleNo));
    if (entry != vehicleNo)
        Log::warn("GameManager: vehicle " + std::to_string(vehicleNo) + " of class " + std::to_string(carMode) +
                  " has no entry in this scene; vehicle 1 is played");
    if (!present(entry)) {
        Log::error("GameManager: no vehicle 1 for vehicle class " + std::to_string(carMode) + " in this scene");
        return nullptr;
    }
    return &list[static_cast<std::size_t>(entry)];
}

GameObject* GameManager::spawnVehicle(Vec3 position, Quat rotation) {
    const engine::TemplateRef* templ = vehicleTemplate(GameData::GetCarMode(), GameData::GetVehicleNo());
    engine::Engine* e = engine::Engine::current();
    if (!templ || !e) return nullptr;
    GameObject* v = e->instantiate(*templ, position, rotation);
    if (!v) return nullptr;
    v->transform.setPosition(position);
    v->transform.localRotation = rotation;
    v->SetActive(true);
    return v;
}

void GameManager::followWithCarCamera(GameObject* vehicle) {
    kits::CarCamera* cam = vehicleCam.get();
    if (!cam) return;
    cam->playerCar = vehicle ? vehicle->getComponentInChildren<kits::CarController>(true) : nullptr;
}

void GameManager::SetCar() {
    int level = GameData::GetLevel();
    bool present = at(Levels, level) && at(carPos, level);
    int entry = EntryOrFirst(level, Levels.size() < carPos.size() ? Levels.size() : carPos.size(), present);
    if (entry != level)
        Log::warn("GameManager: level " + std::to_string(level) + " has no level object or start point in this scene; level 1 is played");
    if (GameObject* lv = at(Levels, entry)) lv->SetActive(true);

    Vec3 pos{};
    Quat rot{};
    if (GameObject* start = at(carPos, entry)) {
        pos = start->transform.position();
        rot = start->transform.localRotation;
    } else {
        Log::error("GameManager: no start point for level " + std::to_string(entry) + "; the vehicle starts at the origin");
    }
    int stored = GameData::GetCarMode();
    if (stored < 1 || stored > 3)
        Log::warn("GameManager: vehicle class " + std::to_string(stored) + " is unknown; the motorbikes are used");
    player = spawnVehicle(pos, rot);
    kits::PlayerLocator::find = [] {
        GameManager* gm = GameManager::instance.get();
        return gm ? gm->player.get() : nullptr;
    };

    engine::Transform* musicAt = nullptr;
    if (vehicleClass() != 3) {
        if (engine::Image* s = carSteering.get()) s->gameObject()->SetActive(true);
        followWithCarCamera(player.get());
        if (kits::BikeCamera* bc = bikeCam.get()) bc->gameObject()->SetActive(false);
        if (kits::CarCamera* vc = vehicleCam.get()) {
            vc->gameObject()->SetActive(true);
            musicAt = &vc->gameObject()->transform;
        }
    } else {
        if (engine::Image* s = bikeSteering.get()) s->gameObject()->SetActive(true);
        if (kits::BikeCamera* bc = bikeCam.get()) {
            bc->target = player;
            bc->Init();
            bc->gameObject()->SetActive(true);
            musicAt = &bc->gameObject()->transform;
        }
        if (kits::CarCamera* vc = vehicleCam.get()) vc->gameObject()->SetActive(false);
    }
    if (engine::AudioSource* music = bgSource.get()) {
        if (musicAt) music->gameObject()->transform.setParent(musicAt, false);
        music->gameObject()->transform.localPosition = {0, 0, 0};
    }
    HideBanner();
}

void GameManager::HideAllInGameContent() {
    for (auto& i : InGameContent)
        if (engine::Image* im = i.get()) im->gameObject()->SetActive(false);
    for (auto& i : ingameImages)
        if (engine::Image* im = i.get()) im->setEnabled(false);
}

void GameManager::ShowAllInGameContent() {
    for (auto& i : InGameContent)
        if (engine::Image* im = i.get()) im->gameObject()->SetActive(true);
    for (auto& i : ingameImages)
        if (engine::Image* im = i.get()) im->setEnabled(true);
}

void GameManager::SetAvailablityList() {
    bool subscribed = JAllCalls::IsSubscribeChannel();
    setActive(youtubeSubs_LS, !subscribed);
    setActive(freecredit_LS, subscribed);
}

void GameManager::UpdateCurency() { setText(CoinText, std::to_string(GameData::GetCoins())); }

void GameManager::SetTimer() { levelTime = LevelSeconds(prefInt("Level")); }

void GameManager::StartGame() {
    StartTimer();
    ShowAllInGameContent();
}

void GameManager::StartTimer() {
    SetTimer();
    stopTimer = false;
    _startTime = now();
}

// ---- timer ----------------------------------------------------------------------------------

void GameManager::TimerHandler() {
    if (stopTimer) return;
    float t = now();
    currentTime = levelTime - (t - _startTime);
    if (currentTime <= 5 && !isPageThere) BeamFiveSecond();
    if (currentTime <= 0) {
        setText(timerText, "00:00");
        if (t - _startTime > 2) CheckForLevelFailedByTime();
        return;
    }
    if (engine::Text* tx = timerText.get()) {
        std::string shown = TimerDisplay(currentTime);
        if (tx->text != shown) tx->text = std::move(shown);
    }
}

void GameManager::CheckForLevelFailedByTime() {
    if (isPageThere) return;
    isPageThere = true;
    OnSaveMe();
}

void GameManager::BeamFiveSecond() {
    if (isStartedBeap) return;
    isStartedBeap = true;
    beapCouritne = startRoutine(BeapNow(), "BeapNow");
}

engine::Routine GameManager::BeapNow() {
    if (engine::Text* tx = timerText.get()) tx->color = engine::Color(1, 0, 0, 1);
    for (int i = 0; i < 5; ++i) {
        soundAtCamera("BeapSound");
        co_await engine::WaitForSeconds{1.0f};
    }
}

// ---- back key and pause ---------------------------------------------------------------------

void GameManager::HandleBackEvent() {
    if (!engine::Input::getKeyDown("escape") || isPageThere || askLiveTrue("PopUpManager", "holdsBackKey")) return;
    GameObject* p = pausePanel.get();
    if (p && p->activeInHierarchy()) OnHidePause();
    else OnPauseBtn();
}

void GameManager::OnPauseBtn() {
    OnClick();
    engine::AudioListener::setVolume(0);
    engine::Time::setTimeScale(0);
    HideAllInGameContent();
    invoke(0.45f, "ShowBanner");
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
    CheckSound();
}

void GameManager::OnHomePause() {
    OnClick();
    engine::Time::setTimeScale(1);
    setActive(pausePanel, false);
    if (soundOn()) engine::AudioListener::setVolume(1);
    startRoutine(LoadMenu(), "LoadMenu");
}

void GameManager::OnRetryPause() {
    OnClick();
    engine::Time::setTimeScale(1);
    if (soundOn()) engine::AudioListener::setVolume(1);
    setActive(pausePanel, false);
    startRoutine(LoadLevelAgain(), "LoadLevelAgain");
}

// ---- leaving the scene ----------------------------------------------------------------------

void GameManager::showLoadingTip() {
    if (msg.empty()) return;
    int r = engine::Random::range(0, static_cast<int>(msg.size()));
    setText(loadingMsg, msg[static_cast<std::size_t>(r)]);
}

engine::Routine GameManager::LoadMenu() {
    ShowBanner();
    if (JAllCalls* f = facade()) f->HideAll();
    setActive(luckyPanel, false);
    setActive(loadingPanel, true);
    showLoadingTip();
    co_await engine::WaitForSeconds{0.65f};
    co_await engine::WaitForSeconds{0.45f};
    co_await engine::WaitForSeconds{1.0f};
    co_await engine::WaitForSeconds{3.0f};
    if (JAllCalls* f = facade()) f->HideAll();
    if (engine::Engine* e = engine::Engine::current()) e->loadScene(kMenuScene);
}

engine::Routine GameManager::LoadLevelAgain() {
    ShowBanner();
    setActive(luckyPanel, false);
    if (JAllCalls* f = facade()) f->HideAll();
    setActive(loadingPanel, true);
    showLoadingTip();
    co_await engine::WaitForSeconds{0.5f};
    co_await engine::WaitForSeconds{1.0f};
    co_await engine::WaitForSeconds{3.0f};
    if (engine::Engine* e = engine::Engine::current()) e->loadScene(kInGameScene);
}

engine::Routine GameManager::ShowAd(std::string at, float xval, float yval) {
    co_await engine::WaitForSeconds{0};
    if (JAllCalls* f = facade()) f->ShowAdAt(at, xval, yval);
}

// ---- sound ----------------------------------------------------------------------------------

void GameManager::OnClick() {
    // Survives the scene load, so a click on a button that leaves the scene is still heard.
    if (GameObject* s = soundAtCamera("ButtonClick")) s->survivesSceneLoads = true;
}

void GameManager::OnSwitchCamera() { OnClick(); }

void GameManager::CheckSound() { engine::AudioListener::setVolume(soundOn() ? 1.0f : 0.0f); }

void GameManager::FirstTimeSoundOn() {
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
    callLive("PopUpManager", "SetMessage", engine::OpArg::of(std::string("ok youtubsubsSucc")));
}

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

// ---- completion -----------------------------------------------------------------------------

void GameManager::OnFinished() {
    startRoutine(LoadLevelCompleteWithEffect(), "LoadLevelCompleteWithEffect");
    startRoutine(StartBreaking(), "StartBreaking");
}

engine::Routine GameManager::LoadLevelCompleteWithEffect() {
    LoadEffect();
    HideAllInGameContent();
    co_await engine::WaitForSeconds{1.0f};
    OnLevelCompleted();
}

engine::Routine GameManager::StartBreaking() {
    co_await engine::WaitForSeconds{1.0f};
    if (vehicleClass() == 3) {
        for (int i = 0; i < 50; ++i) {
            co_await engine::WaitForSeconds{0.01f};
            if (kits::BikeCamera* bc = bikeCam.get()) bc->SetBackwardAcceleration(-1);
        }
    } else {
        // Cars stop for real: the car ignores the pedals and brakes while the brake button shows
        // pressed over the same fifty steps as the bike. A completed level keeps it stopped.
        kits::CarController* car = nullptr;
        if (GameObject* p = player.get()) car = p->getComponentInChildren<kits::CarController>(true);
        engine::Ref<kits::CarController> carRef(car);
        if (car) car->canControl = false;
        for (int i = 0; i < 50; ++i) {
            co_await engine::WaitForSeconds{0.01f};
            if (kits::DriveButton* b = breakControl.get()) b->pressing = true;
            if (kits::CarController* c = carRef.get()) c->canControl = false;
        }
        if (kits::CarController* c = carRef.get(); c && !levelCompleted_) c->canControl = true;
    }
    if (kits::BikeCamera* bc = bikeCam.get()) bc->SetBackwardAcceleration(0);
    if (vehicleCam.get())
        if (kits::DriveButton* b = breakControl.get()) b->pressing = false;
}

void GameManager::LoadEffect() {
    engine::Engine* e = engine::Engine::current();
    if (!e || fireEffectPref.empty()) return;
    GameObject* fx = e->instantiate(fireEffectPref);
    if (!fx) return;
    if (kits::CarCamera* vc = vehicleCam.get()) fx->transform.setPosition(vc->transform().position());
    else if (kits::BikeCamera* bc = bikeCam.get()) fx->transform.setPosition(bc->transform().position());
}

void GameManager::OnLevelCompleted() {
    if (isPageThere) return;
    if (engine::AudioSource* s = bgSource.get()) s->volume = 0;
    if (isStartedBeap) stopRoutine(beapCouritne);
    UnLockNextLevel();
    isPageThere = true;
    levelCompleted_ = true;
    SetScore();
    HideAllInGameContent();
    setActive(blackFadeCom, true);
    setActive(LevelCompletedPanel, true);
    TweenLevelCompleted();
    setActive(levelcleared, true);
    if (GameData::GetLevel() > 15) {
        setActive(levelcleared, false);
        setActive(gamewin, true);
        setActive(ratebyWin, true);
    }
}

void GameManager::UnLockNextLevel() {
    int n = nextLevelNumber();
    if (!GameData::IsLevelUnlock(n, GameData::currentMode)) {
        canShowLuckyPanel = true;
        if (liveInstance("JFirebaseManager")) {
            callLive("JFirebaseManager", "AnalyticEventScore", engine::OpArg::of(GameData::GetTotalScore()));
            callLive("JFirebaseManager", "AnalyticEventProgress",
                     engine::OpArg::of(static_cast<float>(GameData::GetLevel() / 15)));
        }
    }
    GameData::UnlockLevel(n, GameData::currentMode);
}

void GameManager::SetScore() {
    int level = GameData::GetLevel();
    int mode = GameData::currentMode;
    GameData::SetCurrentLevelStar(level, GameData::starCollected, mode);
    int score = RunScore(engine::Time::timeAsDouble() - static_cast<double>(_startTime), GameData::starCollected);
    Log::debug("Score is " + std::to_string(score));
    if (score >= GameData::GetLevelBest(level, mode)) GameData::SetLevelBest(score, level, mode);
    GameData::SetTotalScore(ClampedTotal(static_cast<std::int64_t>(score) + GameData::GetTotalScore()));
    Log::debug("Happing this ");
    animatedScore = score;
    animatedBestScore = GameData::GetLevelBest(level, mode);
    animatedTotalScore = GameData::GetTotalScore();
}

void GameManager::TweenLevelCompleted() {
    if (musicOn())
        if (GameObject* p = LevelCompletedPanel.get())
            if (auto* a = p->getComponent<engine::AudioSource>()) a->setEnabled(true);
    setFade(fadeAnimator, true);
    moveLocal(lCpage.get(), {0, 0, 0}, 1, 0, kEaseBounce);
    if (PageTween* c = currancypanel.get()) c->TweenPage();
    currentPage = "LevelCompleted";
    startRoutine(Scoring(), "Scoring");
    startRoutine(BestScoring(), "BestScoring");
    startRoutine(TotalScoring(), "TotalScoring");
}

void GameManager::DeTweenLevelCompleted() {
    moveLocal(lCpage.get(), {0, -2024, 0}, 1, 0, kEaseBounce);
    if (PageTween* c = currancypanel.get()) c->DeTweenPage();
}

// The texts show 0, 1, ... threshold on successive frames and then the target; the values between
// would all be written within one frame, so only the last of them is written. A target of 0 waits
// one frame and shows 0, so what follows the count-up still comes.
engine::Routine GameManager::countUp(int target, int threshold, engine::Ref<engine::Text> a,
                                     engine::Ref<engine::Text> b, const char* startLog, const char* endLog) {
    if (startLog) Log::debug(startLog);
    co_await engine::WaitForSeconds{1.0f};
    for (int v = 0; v <= target; ++v) {
        bool last = v > threshold;
        if (last) v = target;
        else co_await engine::WaitForSeconds{target > 0 ? 0.0001f / static_cast<float>(target) : 0.0f};
        std::string shown = std::to_string(v);
        setText(a, shown);
        setText(b, shown);
        if (last || v == target) break;
    }
    if (endLog) Log::debug(endLog);
}

engine::Routine GameManager::Scoring() {
    co_await countUp(animatedScore, 3, scoreTxt, scoreBorderTxt, "Scoreing ", "End Scoreing ");
}

engine::Routine GameManager::BestScoring() {
    co_await countUp(animatedBestScore, 5, levelbestTxt, levelbestborderTxt, "Best Scoreing ", "End Scoreing ");
}

engine::Routine GameManager::TotalScoring() {
    co_await countUp(animatedTotalScore, 6, totalTxt, totalborderTxt, nullptr, nullptr);
    int lit = StarsToLight(GameData::starCollected, static_cast<int>(stars.size()));
    for (int i = 0; i < lit; ++i) {
        setActive(stars[static_cast<std::size_t>(i)], true);
        co_await engine::WaitForSeconds{0.2f};
    }
    if (vehicleCam.get())
        if (GameObject* p = player.get())
            if (auto* rb = p->getComponent<engine::Rigidbody>()) rb->isKinematic = true;
    SubmitScoreToLead();
    setActive(nextBtnLC, true);
    if (GameData::GetLevel() > 15) {
        startRoutine(ShowAd("gameWin", 2, 2.45f), "ShowAd");
        co_return;
    }
    invoke(0.0f, "ShowCBannerAd");
    startRoutine(ShowAd("levelCom", 0.45f, 0.85f), "ShowAd");
    UnLockAch();
}

void GameManager::SubmitScoreToLead() {
    if (JAllCalls* f = facade()) f->SubmitScore(GameData::GetTotalScore());
}

void GameManager::UnLockAch() {
    JAllCalls* f = facade();
    if (!f) return;
    for (int n : AchievementsFor(prefInt("Level"), GameData::IsVehicleUnlock(3, 1))) f->UnlockAchivments(n);
}

void GameManager::OnHomeCom() {
    if (GameObject* l = loadingPanel.get(); l && l->activeInHierarchy()) return;
    if (JAllCalls* f = facade()) f->HideAll();
    OnClick();
    DeTweenLevelCompleted();
    startRoutine(LoadMenu(), "LoadMenu");
}

void GameManager::OnRetryCom() {
    OnClick();
    setActive(LevelCompletedPanel, false);
    startRoutine(LoadLevelAgain(), "LoadLevelAgain");
}

void GameManager::OnPlayCom() {
    // Stores the next level once, and only after a completion: a second press (or the back
    // button in play) must not skip a level or open one that was never unlocked.
    if (!levelCompleted_ || nextTaken_) return;
    nextTaken_ = true;
    OnClick();
    DeTweenLevelCompleted();
    GameData::SetLevel(nextLevelNumber());
    if (GameObject* badge = ifNoVip.get()) {
        if (auto* a = badge->getComponent<engine::Animator>()) a->setEnabled(false);
        scaleTo(badge, {0, 0, 0}, 0.5f, 0, kEaseLinear);
    }
    GameData::SetComeFrom("Com");
    if (now() >= GameData::startTime + kMinutesEvery) {
        GameData::startTime = now();
        if (JAllCalls* f = facade()) f->ShowExitPage2();
        minutesOffered_ = true;
        moveLocal(minutesRewards.get(), {0, 0, 0}, 0.5f, 0, kEaseLinear);
    } else {
        CheckForLuckyPanelElseLoadMenu();
    }
}

void GameManager::OnBacKButton() {
    if (currentPage == "LevelCompleted") {
        OnPlayCom();
        return;
    }
    if (currentPage != "LevelFailed") return;
    ++levelFailedCount;
    if (levelFailedCount < 2) {
        OnHomeFail();
        return;
    }
    levelFailedCount = 0;
    if (PageTween* p = failedRewardPage.get()) p->TweenPage();
    shrinkPage(levelFailedObj.get());
}

// ---- failure, crash and continue --------------------------------------------------------------

void GameManager::OnSaveMe() {
    setCanvas(canvasControl, false);
    setFade(fadeAnimator, true);
    HideAllInGameContent();
    panelIn(saveMePanel);
    saveMeShown_ = true;
    if (kits::CarCamera* vc = vehicleCam.get()) vc->playerCar = nullptr;
}

void GameManager::OnUseCoinsToContinue() {
    // Only while the offer is up: a press at any other time must not take coins.
    if (!saveMeShown_) return;
    if (!GameData::SpendCoins(kContinuePrice)) {
        say("Not Enough Coins");
        return;
    }
    saveMeShown_ = false;
    panelOut(saveMePanel);
    setFade(fadeAnimator, false);
    SaveFor20Sec();
    ShowAllInGameContent();
    setCanvas(canvasControl, true);
    isPageThere = false;
}

void GameManager::OnWatchToContinue() {
    OnClick();
    rewardFor = "Time";
    if (JAllCalls* f = facade()) f->GiveRewards();
}

void GameManager::SaveFor20Sec() {
    if (engine::Text* tx = timerText.get()) tx->color = engine::Color::white();
    levelTime = kContinueSeconds;
    _startTime = now();
    stopTimer = false;
    if (GameObject* s = startCarSound.get())
        if (auto* a = s->getComponent<engine::AudioSource>()) a->Play();
}

void GameManager::OnCloseSaveMe() {
    OnClick();
    saveMeShown_ = false;
    panelUp(saveMePanel);
    isPageThere = false;
    ShowLevelFailed();
}

void GameManager::LevelFailedByCrash() {
    if (isPageThere) return;
    isCrashed = true;
    HideBanner();
    if (engine::AudioSource* s = crashSound.get()) s->Play();
    bool canSave = GameData::canSavePlayer();
    invoke(2.0f, [this, canSave] {
        if (!canSave) {
            ShowLevelFailed();
            return;
        }
        // The offer does not come in over a page that went up in the meantime.
        if (!isPageThere) TweenSaveMeCrash();
    });
}

void GameManager::LevelFailedByCrashDelay() { invoke(1.0f, "LevelFailedByCrash"); }

void GameManager::TweenSaveMeCrash() {
    setFade(fadeAnimator, true);
    panelIn(saveMeCrash);
    setCanvas(canvasControl, false);
}

void GameManager::DeTweenSaveMeCrash() { panelOut(saveMeCrash); }

void GameManager::OnSaveMeCrash() {
    rewardFor = "SavePlayer";
    callLive("JVideoAds", "GiveRewards");
}

void GameManager::OnCancleSaveMeCrash() {
    DeTweenSaveMeCrash();
    ShowLevelFailed();
}

void GameManager::OnSaveMeCallBackContinue() {
    isCrashed = false;
    DeTweenSaveMeCrash();
    setFade(fadeAnimator, false);
    if (GameObject* old = player.get()) engine::Destroy(old);
    Quat rot = GameData::savedRotation;
    if (rot.x == 0 && rot.y == 0 && rot.z == 0 && rot.w == 0) rot = Quat{};  // never saved: upright
    player = spawnVehicle(GameData::savedposition + Vec3{0, 5, 0}, rot);
    // The fall zone the last fall switched off must catch the next one.
    fallHandler::Rearm();
    setCanvas(canvasControl, true);
    engine::Engine* e = engine::Engine::current();
    kits::CarCamera* activeCarCam = e ? e->findObjectOfType<kits::CarCamera>() : nullptr;
    if (activeCarCam) {
        GameObject* p = player.get();
        activeCarCam->playerCar = p ? p->getComponentInChildren<kits::CarController>(true) : nullptr;
    } else if (kits::BikeCamera* bc = bikeCam.get()) {
        bc->target = player;
    }
    if (GameData::starCollected > 2) --GameData::starCollected;
}

void GameManager::ShowLevelFailed() {
    if (isPageThere) return;
    if (isStartedBeap) stopRoutine(beapCouritne);
    if (kits::CarCamera* vc = vehicleCam.get()) vc->playerCar = nullptr;
    if (engine::AudioSource* s = bgSource.get()) s->volume = 0;
    invoke(0.35f, "ShowCBannerAd");
    startRoutine(ShowAd("levelFail", 0.45f, 0.65f), "ShowAd");
    isPageThere = true;
    HideAllInGameContent();
    if (musicOn())
        if (GameObject* p = levelFailedObj.get())
            if (auto* a = p->getComponent<engine::AudioSource>()) a->setEnabled(true);
    panelIn(levelFailedObj);
    currentPage = "LevelFailed";
    if (PageTween* c = currancypanel.get()) c->TweenPage();
    setFade(fadeAnimator, true);
}

void GameManager::OnRetryFail() {
    OnClick();
    panelOut(levelFailedObj);
    if (PageTween* c = currancypanel.get()) c->DeTweenPage();
    startRoutine(LoadLevelAgain(), "LoadLevelAgain");
    if (PageTween* c = currancypanel.get()) c->DeTweenPage();
}

void GameManager::OnHomeFail() {
    OnClick();
    shrinkPage(levelFailedObj.get());
    if (PageTween* c = currancypanel.get()) c->DeTweenPage();
    startRoutine(LoadMenu(), "LoadMenu");
}

void GameManager::OnBackFail() { OnHomeFail(); }

void GameManager::OnWatchToGetCoins() {
    rewardFor = "Coins";
    if (JAllCalls* f = facade()) f->GiveRewards();
}

void GameManager::OnCallBackVideo() {
    if (rewardFor == "Coins") {
        GameData::AddCoins(kVideoCoins);
        say("Successfully get 500 coins");
    }
    if (rewardFor == "Time") {
        saveMeShown_ = false;
        panelOut(saveMePanel);
        setFade(fadeAnimator, false);
        SaveFor20Sec();
        ShowAllInGameContent();
        setCanvas(canvasControl, true);
        isPageThere = false;
    }
    if (rewardFor == "SavePlayer") {
        rewardFor = "";
        OnSaveMeCallBackContinue();
    }
    if (rewardFor == "XCoins") {
        rewardFor = "";
        minutesOffered_ = false;
        GameData::AddCoins(kVideoCoins);
        startRoutine(AnimateCoins(), "AnimateCoins");
        say("Successfully get coins");
    }
}

// ---- minutes reward and lucky boxes -------------------------------------------------------------

void GameManager::CheckForLuckyPanelElseLoadMenu() {
    if (PageTween* p = failedRewardPage.get()) p->DeTweenPage();
    if (!canShowLuckyPanel || currentPage == "LevelFailed") {
        startRoutine(LoadMenu(), "LoadMenu");
        return;
    }
    if (JAllCalls* f = facade()) f->HideAll();
    ShowBanner();
    SwipeTheLuckyBoxes();
    if (GameObject* lp = luckyPanel.get()) {
        lp->SetActive(true);
        moveLocal(lp, {0, 0, 0}, 1, 0, kEaseBounce);
    }
}

void GameManager::SwipeTheLuckyBoxes() {
    GameObject* box[3] = {at(luckyBoxes, 1), at(luckyBoxes, 2), at(luckyBoxes, 3)};
    if (!box[0] || !box[1] || !box[2]) {
        Log::warn("GameManager: the lucky panel needs boxes 1 to 3; they stay where they are");
        return;
    }
    Vec3 p[3] = {box[0]->transform.localPosition, box[1]->transform.localPosition, box[2]->transform.localPosition};
    std::array<int, 3> order = LuckyOrder(engine::Random::range(1, 7));
    for (int i = 0; i < 3; ++i) box[i]->transform.localPosition = p[order[static_cast<std::size_t>(i)] - 1];
}

void GameManager::ShowRewards(int currentNo) {
    // One pick per panel, and only boxes 1 to 3 exist.
    if (currentNo < 1 || currentNo > 3 || luckyNo != 0) return;
    luckyNo = currentNo;
    if (GameObject* r = at(rewardNo, currentNo)) r->SetActive(true);
    if (currentNo == 3) {
        startRoutine(ShowLuckyReward(), "ShowLuckyReward");
        return;
    }
    for (int k = 1; k <= 3; ++k)
        if (k != currentNo)
            if (GameObject* b = at(luckyBoxes, k)) b->SetActive(false);
    if (GameObject* b = at(luckyBoxes, currentNo)) {
        Vec3 mid = middlePos.get() ? middlePos->transform.localPosition : b->transform.localPosition;
        Tween::moveTo(b, TweenParams{{"x", mid.x}, {"y", mid.y}, {"islocal", true}, {"time", 1.0f}, {"delay", 0.25f},
                                     {"easetype", kEaseBounce}});
    }
    for (auto& g : luckyBtns) setActive(g, true);
}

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
    startRoutine(AnimateCoins(), "AnimateCoins");
}

void GameManager::XCoinsClaim() {
    if (JAllCalls* f = facade()) f->HideAll();
    rewardFor = "XCoins";
    if (JAllCalls* f = facade()) f->GiveRewards();
}

engine::Routine GameManager::AnimateCoins() {
    setActive(coinsAnimationPack, true);
    co_await engine::WaitForSeconds{1.0f};
    moveLocal(minutesRewards.get(), {0, -kPanelAway, 0}, 0.5f, 0.25f, kEaseLinear);
    CheckForLuckyPanelElseLoadMenu();
}

// ---- driving controls (scene side) --------------------------------------------------------------

void GameManager::setBrakeLayout(int index) {
    GameObject* b = brakeNormal.get();
    auto* rt = b ? b->getComponent<engine::RectTransform>() : nullptr;
    if (!rt) return;
    Vec2 anchor = index == 1 ? Vec2{0, 0} : Vec2{1, 0};
    rt->anchorMin = anchor;
    rt->anchorMax = anchor;
    rt->setAnchoredPosition(index == 1 ? Vec2{173, 117} : Vec2{-373, 117});
}

void GameManager::CheckControl(int index) {
    if (engine::Image* s = carSteering.get()) s->gameObject()->SetActive(false);
    if (engine::Image* s = bikeSteering.get()) s->gameObject()->SetActive(false);
    auto interactable = [](const engine::Ref<engine::Button>& b, bool on) {
        if (engine::Button* bt = b.get()) bt->interactable = on;
    };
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
    if (index >= 0 && index <= 2) setBrakeLayout(index);
    CheckControl(index);
}

void GameManager::EnableSteering() {
    const engine::Ref<engine::Image>& wheel = vehicleClass() == 3 ? bikeSteering : carSteering;
    if (engine::Image* s = wheel.get()) s->gameObject()->SetActive(true);
}

void GameManager::Accelerat() {
    if (currentGear() != 1) return;
    isPressedAccel = true;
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
    for (int i = 0; i < 30; ++i) {
        if (engine::AudioSource* a = acceleration.get()) a->volume += 0.01f;
        co_await engine::WaitForSeconds{0.01f};
    }
}

engine::Routine GameManager::DownVolue() {
    for (int i = 0; i < 30; ++i) {
        if (engine::AudioSource* a = acceleration.get()) a->volume -= 0.01f;
        co_await engine::WaitForSeconds{0.01f};
    }
}

void GameManager::OnBrake() {
    if (engine::AudioSource* s = brakeSource.get()) s->Play();
}

// ---- parking ----------------------------------------------------------------------------------

void GameManager::OnPark(const std::string& currentCol) {
    if (currentCol == "Front") isFront = true;
    else if (currentCol == "Back") isback = true;
    else if (currentCol == "Middle") isMiddle = true;
    if (isFront && isback && isMiddle && !isStay) isStay = true;
}

void GameManager::OnNotPark(const std::string& currentCol) {
    if (currentCol == "Front") isFront = false;
    else if (currentCol == "Back") isback = false;
    else if (currentCol == "Middle") isMiddle = false;
    else return;
    StopParking();
}

void GameManager::StopParking() {
    isStay = false;
    OnLeavePark();
}

// The lever left park: the count stops, while the vehicle still stands in the bay.
void GameManager::OnLeavePark() {
    stopRoutine(parkingRoutine);
    if (engine::Image* im = parkingImage.get()) {
        im->gameObject()->SetActive(false);
        im->fillAmount = 0;
    }
}

void GameManager::OnParkGear() {
    if (!isStay) return;
    // One count at a time: reverse to park passes drive and asks twice, and a count left running
    // would complete the level after the bay was left.
    stopRoutine(parkingRoutine);
    parkingRoutine = startRoutine(CheckForParking(), "CheckForParking");
    if (engine::Image* im = parkingImage.get()) {
        im->gameObject()->SetActive(true);
        im->fillAmount = 0;
    }
}

engine::Routine GameManager::CheckForParking() {
    auto fill = [this](float v) {
        if (engine::Image* im = parkingImage.get()) im->fillAmount = v;
    };
    co_await engine::WaitForSeconds{1.0f};
    fill(0.35f);
    co_await engine::WaitForSeconds{1.0f};
    fill(0.7f);
    co_await engine::WaitForSeconds{1.0f};
    fill(1.0f);
    LoadEffect();
    HideAllInGameContent();
    co_await engine::WaitForSeconds{1.0f};
    OnLevelCompleted();
}

// ---- level props --------------------------------------------------------------------------------

void GameManager::ShowDirection(int d) {
    engine::RawImage* img = directionImage.get();
    if (!img) return;
    img->setEnabled(true);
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
void startNamed(GameManager* g, RoutineOf fn, const char* name) { g->startRoutine((g->*fn)(), name); }

// "at xval yval" for ShowAd.
void showAdFromText(GameManager* g, const engine::OpArg& a) {
    std::string at;
    float x = 0, y = 0;
    if (parsePlacementArgs(a.text, "GameManager.ShowAd", at, x, y)) g->startRoutine(g->ShowAd(at, x, y), "ShowAd");
}
}  // namespace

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
    t.field("dImage", &GameManager::dImage);

    // Set-up, timer, pause, loading.
    t.op("CheckMusic", &GameManager::CheckMusic);
    t.op("SetSkyBox", &GameManager::SetSkyBox);
    t.op("SetCar", &GameManager::SetCar);
    t.op("HideAllInGameContent", &GameManager::HideAllInGameContent);
    t.op("ShowAllInGameContent", &GameManager::ShowAllInGameContent);
    t.op("SetAvailablityList", &GameManager::SetAvailablityList);
    t.op("UpdateCurency", &GameManager::UpdateCurency);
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
    t.rawOp("LoadMenu", engine::ArgKind::None, false,
            [](GameManager* g, const engine::OpArg&) { startNamed(g, &GameManager::LoadMenu, "LoadMenu"); });
    t.rawOp("LoadLevelAgain", engine::ArgKind::None, false,
            [](GameManager* g, const engine::OpArg&) { startNamed(g, &GameManager::LoadLevelAgain, "LoadLevelAgain"); });
    t.rawOp("BeapNow", engine::ArgKind::None, false,
            [](GameManager* g, const engine::OpArg&) { startNamed(g, &GameManager::BeapNow, "BeapNow"); });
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
    t.rawOp("LoadLevelCompleteWithEffect", engine::ArgKind::None, false, [](GameManager* g, const engine::OpArg&) {
        startNamed(g, &GameManager::LoadLevelCompleteWithEffect, "LoadLevelCompleteWithEffect");
    });
    t.rawOp("StartBreaking", engine::ArgKind::None, false,
            [](GameManager* g, const engine::OpArg&) { startNamed(g, &GameManager::StartBreaking, "StartBreaking"); });
    t.op("LoadEffect", &GameManager::LoadEffect);
    t.op("OnLevelCompleted", &GameManager::OnLevelCompleted);
    t.op("UnLockNextLevel", &GameManager::UnLockNextLevel);
    t.op("SetScore", &GameManager::SetScore);
    t.op("TweenLevelCompleted", &GameManager::TweenLevelCompleted);
    t.op("DeTweenLevelCompleted", &GameManager::DeTweenLevelCompleted);
    t.rawOp("Scoring", engine::ArgKind::None, false,
            [](GameManager* g, const engine::OpArg&) { startNamed(g, &GameManager::Scoring, "Scoring"); });
    t.rawOp("BestScoring", engine::ArgKind::None, false,
            [](GameManager* g, const engine::OpArg&) { startNamed(g, &GameManager::BestScoring, "BestScoring"); });
    t.rawOp("TotalScoring", engine::ArgKind::None, false,
            [](GameManager* g, const engine::OpArg&) { startNamed(g, &GameManager::TotalScoring, "TotalScoring"); });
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
    t.rawOp("ShowLuckyReward", engine::ArgKind::None, false,
            [](GameManager* g, const engine::OpArg&) { startNamed(g, &GameManager::ShowLuckyReward, "ShowLuckyReward"); });
    t.op("OnLucky", &GameManager::OnLucky);
    t.op("OnUnlucky", &GameManager::OnUnlucky);
    t.op("DisableLuckButtons", &GameManager::DisableLuckButtons);
    t.op("OnClaim10Min", &GameManager::OnClaim10Min);
    t.op("XCoinsClaim", &GameManager::XCoinsClaim);
    t.rawOp("AnimateCoins", engine::ArgKind::None, false,
            [](GameManager* g, const engine::OpArg&) { startNamed(g, &GameManager::AnimateCoins, "AnimateCoins"); });
    // Driving controls.
    t.op("CheckControl", &GameManager::CheckControl);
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
    t.rawOp("CheckForParking", engine::ArgKind::None, false,
            [](GameManager* g, const engine::OpArg&) { startNamed(g, &GameManager::CheckForParking, "CheckForParking"); });
    // Level props.
    t.op("ShowDirection", &GameManager::ShowDirection);
}

}  // namespace game
