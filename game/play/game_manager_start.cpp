// The level controller's set-up and timer: music, sky, the vehicle and its camera, the in-game
// content, the countdown and its beeps.
#include "game/play/game_manager.h"

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/time/time.h"
#include "game/play/game_manager_common.h"
#include "game/common/instances.h"
#include "game/play/ghost_run.h"
#include "game/progress/game_data.h"
#include "game/services/j_all_calls.h"
#include "kits/motorbike/bike_camera.h"
#include "kits/vehicle/car_camera.h"
#include "kits/vehicle/car_controller.h"
#include "kits/vehicle/player_locator.h"

namespace game {

using engine::GameObject;
using engine::Log;
using engine::Quat;
using engine::Vec3;

using namespace gm;

// ---- set-up ---------------------------------------------------------------------------------

bool GameManager::musicOn() const { return prefText("Music") == "On"; }
// Only the exact text "On" counts; an empty or differently written setting means off.
bool GameManager::soundOn() const { return prefText("Sound") == "On"; }

// Applies the stored setting to the source as it is now; after the setting changes, this has to
// run again.
void GameManager::CheckMusic() {
    if (engine::AudioSource* s = bgSource.get()) s->setEnabled(musicOn());
}

void GameManager::SetSkyBox() {
    // Odd levels get skybox2 and even ones skybox1: level 3 leaves a remainder of 1, level 4
    // leaves 0.
    engine::RenderSettings::skybox = GameData::GetLevel() % 2 != 0 ? skybox2 : skybox1;
}

// Picks the template list by class (1 rally, 2 retro, anything else bike) and an entry in it. The
// returned pointer points into that member list, so it holds only while the list is unchanged.
const engine::TemplateRef* GameManager::vehicleTemplate(int carMode, int vehicleNo) const {
    const std::vector<engine::TemplateRef>& list = carMode == 1 ? rally : carMode == 2 ? retro : bike;
    // Vehicle numbers start at 1 and index the list directly, so entry 0 is not used: a list of
    // size 4 offers vehicles 1 to 3.
    auto present = [&](int n) { return n >= 1 && n < static_cast<int>(list.size()) && !list[static_cast<std::size_t>(n)].empty(); };
    int entry = EntryOrFirst(vehicleNo, list.size(), present(vehicleNo));
    if (entry != vehicleNo)
        Log::warn("GameManager: vehicle " + std::to_string(vehicleNo) + " of class " + std::to_string(carMode) +
                  " has no entry in this scene; vehicle 1 is played");
    // The fallback entry is tested as well, since a scene may lack vehicle 1 too.
    if (!present(entry)) {
        Log::error("GameManager: no vehicle 1 for vehicle class " + std::to_string(carMode) + " in this scene");
        return nullptr;
    }
    return &list[static_cast<std::size_t>(entry)];
}

// Gives null when there is no template, no engine or no instance, so the caller must cope with a
// level that has no vehicle.
GameObject* GameManager::spawnVehicle(Vec3 position, Quat rotation) {
    const engine::TemplateRef* templ = vehicleTemplate(GameData::GetCarMode(), GameData::GetVehicleNo());
    engine::Engine* e = engine::Engine::current();
    if (!templ || !e) return nullptr;
    GameObject* v = e->instantiate(*templ, position, rotation);
    if (!v) return nullptr;
    // The pose is written before activation, so an instance that arrives inactive wakes up at its
    // start point.
    v->transform.setPosition(position);
    v->transform.localRotation = rotation;
    v->SetActive(true);
    return v;
}

// A null vehicle clears the camera's target instead of leaving the previous car in it.
void GameManager::followWithCarCamera(GameObject* vehicle) {
    kits::CarCamera* cam = vehicleCam.get();
    if (!cam) return;
    cam->playerCar = vehicle ? vehicle->getComponentInChildren<kits::CarController>(true) : nullptr;
}

// Sets the level up in a fixed order: level object, start point, vehicle, then the steering,
// camera and music that depend on the vehicle and its class.
void GameManager::SetCar() {
    int level = GameData::GetLevel();
    // Level object and start point are chosen as a pair: if either is missing, both come from the
    // fallback entry, so a vehicle is not put at one level's start on another level's course.
    bool present = at(Levels, level) && at(carPos, level);
    // The shorter list sets the limit, because the one entry number indexes both.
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
    // The lookup captures nothing and asks for the current instance on each call, so it yields
    // null once the controller is gone instead of holding on to an old one.
    kits::PlayerLocator::find = [] {
        GameManager* gm = GameManager::instance.get();
        return gm ? gm->player.get() : nullptr;
    };

    engine::Transform* musicAt = nullptr;
    // Class 3 takes the bike branch, the others the car branch. Either one switches its own camera
    // on and the other off, and remembers the active camera for the music.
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
            // The target is set before Init, and the camera is activated only after both.
            bc->target = player;
            bc->Init();
            bc->gameObject()->SetActive(true);
            musicAt = &bc->gameObject()->transform;
        }
        if (kits::CarCamera* vc = vehicleCam.get()) vc->gameObject()->SetActive(false);
    }
    // The music source is hung on the active camera. With no camera it keeps its parent, and in
    // both cases its local offset is cleared.
    if (engine::AudioSource* music = bgSource.get()) {
        if (musicAt) music->gameObject()->transform.setParent(musicAt, false);
        music->gameObject()->transform.localPosition = {0, 0, 0};
    }
    HideBanner();
}

// The two lists are hidden differently: the first loses its whole objects, the second only the
// image component, so those objects stay active. ShowAllInGameContent must mirror this.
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

// Exactly one of the two entries is shown, depending on the subscription.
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

// Restarts the full allowance, not the rest of it. The clock's own values are set before the ghost
// run is told that the timer runs.
void GameManager::StartTimer() {
    SetTimer();
    stopTimer = false;
    _startTime = now();
    callLive(&GhostRun::OnTimerRun);
}

// ---- timer ----------------------------------------------------------------------------------

void GameManager::TimerHandler() {
    if (stopTimer) return;
    float t = now();
    // The rest is worked out from the start time, not counted down per call, so uneven frames add
    // no drift: 60 seconds allowed, started at 100, now 112.5 gives 47.5.
    currentTime = levelTime - (t - _startTime);
    if (currentTime <= 5 && !isPageThere) BeamFiveSecond();
    if (currentTime <= 0) {
        setText(timerText, "00:00");
        // The first two seconds cannot fail the level, even when the allowance is zero and the
        // time is up at once.
        if (t - _startTime > 2) CheckForLevelFailedByTime();
        return;
    }
    if (engine::Text* tx = timerText.get()) {
        // The text is assigned only when the shown string differs, which spares the label needless
        // changes.
        std::string shown = TimerDisplay(currentTime);
        if (tx->text != shown) tx->text = std::move(shown);
    }
}

void GameManager::CheckForLevelFailedByTime() {
    // A crash being settled (pending or its offer up) goes first: its continue puts a vehicle on
    // the course before the time-out's offer, and its decline ends the ride.
    if (isPageThere || crashUnsettled()) return;
    // Time stays up while the offer is open, so TimerHandler can call again; this flag, set before
    // the offer, keeps it from opening twice.
    isPageThere = true;
    OnSaveMe();
}

// TimerHandler calls this repeatedly through the last five seconds; the flag lets only the first
// call start the beeps.
void GameManager::BeamFiveSecond() {
    if (isStartedBeap) return;
    isStartedBeap = true;
    beapCouritne = startRoutine(BeapNow(), "BeapNow");
}

// Beeps at 0, 1, 2, 3 and 4 seconds after the start, so the last one sounds with about a second
// left. The text stays red afterwards.
engine::Routine GameManager::BeapNow() {
    if (engine::Text* tx = timerText.get()) tx->color = engine::Color(1, 0, 0, 1);
    for (int i = 0; i < 5; ++i) {
        soundAtCamera("BeapSound");
        co_await engine::WaitForSeconds{1.0f};
    }
}

}  // namespace game
