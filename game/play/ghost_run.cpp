// Ghosts and replays (see ghost_run.h).
#include "game/play/ghost_run.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"
#include "game/play/game_manager.h"
#include "game/play/game_manager_common.h"
#include "game/play/ghost_look.h"
#include "game/progress/game_data.h"
#include "kits/motorbike/bike_camera.h"
#include "kits/motorbike/bike_controller.h"
#include "kits/vehicle/car_camera.h"
#include "kits/vehicle/car_controller.h"

namespace game {

using engine::GameObject;
using engine::Log;
using engine::Vec3;

namespace {

// Two faces of each part are blended, so the ghost looks about twice as solid as this.
constexpr engine::Color kGhostColor{0.45f, 0.9f, 1.0f, 0.3f};
constexpr engine::Color kReplayColor{0.98f, 0.76f, 0.22f, 1.0f};

double now() { return engine::Time::timeAsDouble(); }

// Index goes in the high 32 bits and generation in the low 32, so index 5, generation 2 gives 5 *
// 2^32 + 2. Null gives 0, the value OnTimerRun puts in lastVehicle_.
std::uint64_t keyOf(const GameObject* g) {
    return g ? (static_cast<std::uint64_t>(g->handle().index) << 32) | g->handle().generation : 0;
}

// Does nothing for a dead reference or an object already in the wanted state, so placeGhost can
// call it every frame without repeating SetActive.
void setShown(const engine::Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get(); o && o->activeSelf() != on) o->SetActive(on);
}

}  // namespace

// Level 3 in class 2 gives "GhostLevel3OfClass2". OnRunFinished writes under this key and
// storedGhost reads it back, so changing the format leaves ghosts already stored unfound.
std::string GhostRun::ghostKey(int level, int vehicleClass) {
    return "GhostLevel" + std::to_string(level) + "OfClass" + std::to_string(vehicleClass);
}

// On unless switched off: a fresh install races its ghosts.
bool GhostRun::ghostsOn() { return prefText("Ghosts") != "Off"; }

// Shared by stored ghosts and the replay file; `from` serves just to name the source in the log
// line. A refusal by decode and a mismatch found here both end as an empty result with `why`
// filled.
std::optional<GhostRecording> GhostRun::readGhost(std::string_view bytes, int level, int vehicleClass,
                                                  const std::string& from) {
    std::string why;
    std::optional<GhostRecording> g = GhostRecording::decode(bytes, why);
    // The level and class in the recording's own header decide, since a blob that decodes well may
    // still have been ridden elsewhere.
    if (g && (g->level != level || g->vehicleClass != vehicleClass)) {
        why = "it is a run of level " + std::to_string(g->level) + " in vehicle class " + std::to_string(g->vehicleClass);
        g.reset();
    }
    if (!g)
        Log::warn("GhostRun: the ghost " + from + " is ignored (" + why + "); level " + std::to_string(level) +
                  " is played without it");
    return g;
}

// With no engine or no blob under the key this returns empty without logging; a blob that is
// present but refused is logged by readGhost.
std::optional<GhostRecording> GhostRun::storedGhost(int level, int vehicleClass) {
    engine::Engine* e = engine::Engine::current();
    const std::string key = ghostKey(level, vehicleClass);
    const std::string* blob = e ? e->prefs().getBlob(key) : nullptr;
    if (!blob) return std::nullopt;
    return readGhost(*blob, level, vehicleClass, key);
}

void GhostRun::Awake() {
    instance = this;
    setShown(replayOverlay, false);
    // Three minutes of samples, so recording never grows the buffer in a frame.
    run_.reserve(static_cast<std::size_t>(180 / GhostRecording::sampleInterval) + 16);
    // replayFile is read here to choose the mode, so it has to be set before Awake. In this mode
    // OnTimerRun returns at once: nothing is recorded and no ghost is looked up.
    if (!replayFile.empty()) standalone_ = true;
}

void GhostRun::OnDestroy() {
    if (engine::Engine* e = engine::Engine::current()) {
        if (GameObject* g = ghost.get()) e->destroy(g);
        if (GameObject* g = replayVehicle.get()) e->destroy(g);
    }
}

// A null vehicle, or one with neither controller, gives the defaults: boost 1 and the rest 0. The
// braces fill GhostInputs in declaration order, so reordering its fields would silently swap
// inputs; a bike has no handbrake and passes 0.
GhostInputs GhostRun::inputsOf(GameObject* vehicle) const {
    GhostInputs in;
    if (!vehicle) return in;
    if (const auto* c = vehicle->getComponent<kits::CarController>()) {
        in = {c->steerInput, c->throttleInput, c->brakeInput, c->handbrakeInput, c->boostInput};
    } else if (const auto* b = vehicle->getComponent<kits::BikeController>()) {
        in = {b->steerInput, b->throttleInput, b->brakeInput, 0, b->boostInput};
    }
    return in;
}

// Can run more than once in a level: a later call drops the samples so far and restarts the clock
// for both the recording and the ghost already riding. Level and class must be set before
// startRacing, which looks the ghost up by them.
void GhostRun::OnTimerRun() {
    GameManager* gm = GameManager::instance.get();
    if (!gm || standalone_) return;
    rideStart_ = now();
    run_.clear();
    run_.level = GameData::GetLevel();
    run_.vehicleClass = gm::vehicleClass();
    run_.vehicle = GameData::GetVehicleNo();
    recording = true;
    // 0 matches no live vehicle's key, so the first sample is marked as a cut; nextSample_ at 0
    // makes that sample due immediately.
    lastVehicle_ = 0;
    nextSample_ = 0;
    sample(*gm, false);
    // The opening camera and the set-up both start a run: the ghost is looked up once.
    if (!triedGhost_) startRacing(*gm);
    triedGhost_ = true;
}

void GhostRun::startRacing(GameManager& gm) {
    if (!ghostsOn()) return;
    std::optional<GhostRecording> g = storedGhost(run_.level, run_.vehicleClass);
    if (!g) return;
    engine::Engine* e = engine::Engine::current();
    if (!e) return;
    // From here placeGhost runs each frame. An earlier return leaves hasGhost_ false, and
    // triedGhost_ then prevents another lookup by this object.
    ghostRun_ = std::move(*g);
    hasGhost_ = true;
    ghostSeconds = static_cast<float>(ghostRun_.duration());
    ghost = buildGhostLook(*e, "Ghost", gm.player.get(), run_.vehicleClass == 3, kGhostColor);
    ghostMotion_.attach(ghost.get());
    Log::info("GhostRun: racing the ghost of level " + std::to_string(run_.level) + " (" +
              std::to_string(ghostRun_.sampleCount()) + " samples, " + std::to_string(ghostSeconds) + " s)");
}

// Adds at most one sample per call, then moves nextSample_ past the current time. With nextSample_
// at 0.033 and a slow frame at 0.110, one sample is taken and the next is due at 0.133, so a stall
// causes no burst of catch-up samples.
void GhostRun::sample(GameManager& gm, bool final) {
    GameObject* v = gm.player.get();
    if (!v) return;
    const double t = now() - rideStart_;
    // The final sample ignores the interval, so the recording's duration reaches the moment of
    // finishing. The 1e-9 absorbs rounding when a frame lands right on the due time.
    if (!final && t + 1e-9 < nextSample_) return;
    const std::uint64_t key = keyOf(v);
    run_.add(t, v->transform.position(), v->transform.rotation(), inputsOf(v), key != lastVehicle_);
    lastVehicle_ = key;
    while (nextSample_ <= t + 1e-9) nextSample_ += GhostRecording::sampleInterval;
    recordedSamples = static_cast<int>(run_.sampleCount());
}

// A call while nothing is being recorded is ignored, so a second finish cannot overwrite lastRun_
// or the stored ghost.
void GhostRun::OnRunFinished(bool newBest) {
    GameManager* gm = GameManager::instance.get();
    if (!gm || !recording) return;
    sample(*gm, true);
    recording = false;
    // Set before the copy and encode below, so the score is in both the replayable run and the
    // stored bytes.
    run_.score = gm->animatedScore;
    // Copied rather than moved, so run_ keeps the buffer reserved in Awake for the next run.
    lastRun_ = run_;
    lastRunSeconds = static_cast<float>(lastRun_.duration());
    const std::string bytes = lastRun_.encode();
    lastRunBytes = static_cast<int>(bytes.size());
    lastRunKept = false;
    engine::Engine* e = engine::Engine::current();
    if (newBest && e) {
        // The key comes from the run's own header values, the same ones readGhost compares on
        // loading. If the store refuses the blob, lastRunKept stays false.
        lastRunKept = e->prefs().setBlob(ghostKey(lastRun_.level, lastRun_.vehicleClass), bytes);
        if (lastRunKept)
            Log::info("GhostRun: the run of level " + std::to_string(lastRun_.level) + " is its new ghost (" +
                      std::to_string(lastRunBytes) + " bytes)");
    }
}

void GhostRun::placeGhost(GameManager& gm) {
    GameObject* g = ghost.get();
    if (!g) return;
    // The crash page counts as up when it is active and also above y = -2000; active but parked at
    // or below that, it does not hide the ghost.
    const bool crashOffer = gm.saveMeCrash && gm.saveMeCrash->activeInHierarchy() &&
                            gm.saveMeCrash->transform.localPosition.y > -2000;
    // The ghost stays one second past its end, holding its last pose: a 40 s ghost disappears once
    // rideTime passes 41.
    const bool shown = !gm.isPageThere && !crashOffer && !replaying && rideTime <= ghostSeconds + 1.0f;
    setShown(ghost, shown);
    // The pose is looked up by ride time, not stepped, so a ghost shown again after being hidden
    // is where it should be by then.
    if (shown) ghostMotion_.pose(ghostRun_.at(rideTime), engine::Time::deltaTime());
}

// rideTime is updated before placeGhost reads it, and it keeps running after the recording ends as
// long as there is a ghost.
void GhostRun::LateUpdate() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    if (standalone_ && !standaloneStarted_ && !gm->stopTimer) {
        // Set before the file is read, so a failed load is tried once and then quits.
        standaloneStarted_ = true;
        std::ifstream in(replayFile, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::optional<GhostRecording> g;
        if (!in) Log::error("GhostRun: cannot read the replay " + replayFile);
        else g = readGhost(s.str(), GameData::GetLevel(), gm::vehicleClass(), replayFile);
        if (g) startReplay(*g, true);
        else engine::Application::quit();
    }
    if (recording || hasGhost_) rideTime = static_cast<float>(now() - rideStart_);
    if (recording) sample(*gm, false);
    if (hasGhost_) placeGhost(*gm);
    if (replaying) {
        replayTime += engine::Time::deltaTime();
        GameObject* r = replayVehicle.get();
        if (r) replayMotion_.pose(replayRun_.at(replayTime), engine::Time::deltaTime());
        if (replayTime >= replayRun_.duration()) {
            replayEnded = true;
            // Read before endReplay, which destroys the vehicle in normal play.
            if (r) replayEndPosition = r->transform.position();
            endReplay();
        } else if (engine::Input::getKeyDown("escape")) {
            // The back key ends a replay as the skip button does.
            endReplay();
        }
    }
}

void GhostRun::OnReplay() {
    GameManager* gm = GameManager::instance.get();
    if (replaying || lastRun_.empty() || !gm || !gm->isPageThere) return;
    startReplay(lastRun_, false);
}

void GhostRun::OnSkipReplay() {
    if (replaying) endReplay();
}

// Saves what it changes in the cameras and canvases so endReplay can restore it. The guards come
// before the first change, so a refused start leaves the scene as it was.
void GhostRun::startReplay(const GhostRecording& run, bool standalone) {
    GameManager* gm = GameManager::instance.get();
    engine::Engine* e = engine::Engine::current();
    if (!gm || !e || run.empty()) return;
    // A copy, because the standalone caller's recording is a local that is gone after the call.
    replayRun_ = run;
    replaying = true;
    replayEnded = false;
    replayTime = 0;
    GameObject* player = gm->player.get();
    if (GameObject* old = replayVehicle.get()) e->destroy(old);
    replayVehicle = buildGhostLook(*e, "Replay", player, run.vehicleClass == 3, kReplayColor);
    replayMotion_.attach(replayVehicle.get());
    // Puts the vehicle at the start of the run before the camera gets it as target.
    replayMotion_.pose(replayRun_.at(0), 0);
    // The real vehicle steps aside; the follow camera takes the replay.
    hiddenPlayer_ = player;
    setShown(hiddenPlayer_, false);
    kits::BikeCamera* bc = gm->bikeCam.get();
    kits::CarCamera* cc = gm->vehicleCam.get();
    // Whether each camera was active is noted before either is switched, since the lines below
    // overwrite that state.
    bikeCamWasActive_ = bc && bc->gameObject()->activeSelf();
    carCamWasActive_ = cc && cc->gameObject()->activeSelf();
    if (bc) {
        cameraTargetBefore_ = bc->target;
        bc->target = replayVehicle;
        bc->Init();
        bc->gameObject()->SetActive(true);
        if (cc) cc->gameObject()->SetActive(false);
    }
    GameObject* pages = gm->canvasPages.get();
    engine::Canvas* canvas = pages ? pages->getComponent<engine::Canvas>() : nullptr;
    pagesCanvasWasOn_ = canvas && canvas->enabled;
    if (canvas) canvas->enabled = false;
    // The controls and the timer go too: only the replay and its skip button are on screen.
    engine::Canvas* controls = gm->canvasControl.get();
    controlsWereOn_ = controls && controls->enabled;
    if (controls) controls->enabled = false;
    setShown(replayOverlay, true);
    if (standalone) {
        // Nothing of the ride of our own shows or acts: its controls, its timer, its vehicle.
        gm->stopTimer = true;
        // endReplay does not undo these standalone settings, because it quits the application
        // instead.
        gm->isPageThere = true;
        gm->HideAllInGameContent();
    }
    Log::info("GhostRun: replay of level " + std::to_string(run.level) + " (" + std::to_string(run.duration()) + " s)");
}

// Reached both at the run's end and on a skip; LateUpdate sets replayEnded beforehand in the first
// case, so a skip leaves it false.
void GhostRun::endReplay() {
    replaying = false;
    engine::Engine* e = engine::Engine::current();
    GameManager* gm = GameManager::instance.get();
    if (standalone_) {
        Log::info("GhostRun: replay ended after " + std::to_string(replayTime) + " s");
        engine::Application::quit();
        return;
    }
    if (e)
        if (GameObject* r = replayVehicle.get()) e->destroy(r);
    setShown(hiddenPlayer_, true);
    setShown(replayOverlay, false);
    // Without a game manager the player's vehicle is still shown again, but there are no cameras
    // or canvases to restore.
    if (!gm) return;
    if (kits::BikeCamera* bc = gm->bikeCam.get()) {
        bc->target = cameraTargetBefore_;
        bc->gameObject()->SetActive(bikeCamWasActive_);
        // Init follows the change of target, as in startReplay, and is skipped for a camera that
        // goes back to inactive.
        if (bikeCamWasActive_) bc->Init();
    }
    if (kits::CarCamera* cc = gm->vehicleCam.get()) cc->gameObject()->SetActive(carCamWasActive_);
    if (GameObject* pages = gm->canvasPages.get())
        if (auto* canvas = pages->getComponent<engine::Canvas>()) canvas->enabled = pagesCanvasWasOn_;
    if (engine::Canvas* controls = gm->canvasControl.get()) controls->enabled = controlsWereOn_;
}

ZV_TYPE(GhostRun, engine::Behaviour) {
    t.field("replayOverlay", &GhostRun::replayOverlay);
    t.field("ghost", &GhostRun::ghost);
    t.field("replayVehicle", &GhostRun::replayVehicle);
    t.field("recording", &GhostRun::recording);
    t.field("recordedSamples", &GhostRun::recordedSamples);
    t.field("rideTime", &GhostRun::rideTime);
    t.field("ghostSeconds", &GhostRun::ghostSeconds);
    t.field("replaying", &GhostRun::replaying);
    t.field("replayTime", &GhostRun::replayTime);
    t.field("replayEnded", &GhostRun::replayEnded);
    t.field("replayEndPosition", &GhostRun::replayEndPosition);
    t.field("lastRunSeconds", &GhostRun::lastRunSeconds);
    t.field("lastRunBytes", &GhostRun::lastRunBytes);
    t.field("lastRunKept", &GhostRun::lastRunKept);
    t.op("OnReplay", &GhostRun::OnReplay);
    t.op("OnSkipReplay", &GhostRun::OnSkipReplay);
}

}  // namespace game
