// GhostRun: ghosts and replays of the "InGame" scene.
//   Recording: from the start of the level timer's run (GameManager::StartTimer) the player's
//   vehicle is sampled about 30 times a second of game time (pose and control inputs), following
//   the vehicle the crash continue puts down; the run ends with the completion's score.
//   Keeping: a completion that stores the level's best score also stores its recording as the
//   level's ghost for the vehicle class (store blob "GhostLevel<n>OfClass<c>"), in the same
//   end-of-frame commit. A ghost that cannot be read, or belongs to another level or class, is
//   ignored with a log line.
//   Racing: while the setting "Ghosts" is not "Off", the stored ghost rides as a translucent
//   vehicle without colliders (ghost_look.h: its wheels turn, a bike's rider leans), on the same
//   clock as the recording (it starts with the timer run and stands still with game time, so
//   also in the pause); it is hidden while a page is up.
//   Replays: OnReplay (the completion page's button) shows the run just ridden again from the
//   follow camera with the pages hidden and a skip button; `zevrando --replay FILE` plays a
//   shared run the same way (replayFile), without a ride of its own.
// Headless the ghost and the replay vehicle are plain objects (`ghost`, `replayVehicle`) whose
// positions scripts read.
// Depends on engine/core, engine/prefs, game_manager.h, ghost_look.h, ghost_recording.h, game/progress.
#pragma once
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/play/ghost_look.h"
#include "game/play/ghost_recording.h"

namespace game {

class GameManager;

class GhostRun : public engine::Behaviour {
public:
    using ObjRef = engine::Ref<engine::GameObject>;
    static inline engine::Ref<GhostRun> instance;

    // A shared run to show instead of a ride (`--replay FILE`); empty for play.
    static inline std::string replayFile;
    // The stored ghosts' key, and whether the settings switch lets ghosts ride.
    static std::string ghostKey(int level, int vehicleClass);
    static bool ghostsOn();
    // The stored ghost of a level and class, checked; null (with the reason logged) when absent,
    // damaged or foreign.
    static std::optional<GhostRecording> storedGhost(int level, int vehicleClass);
    static std::optional<GhostRecording> readGhost(std::string_view bytes, int level, int vehicleClass,
                                                   const std::string& from);

    // ---- scene references ----
    ObjRef replayOverlay;  // the skip button's canvas, shown during a replay

    // ---- state scripts read ----
    ObjRef ghost;          // the racing ghost, while one rides
    ObjRef replayVehicle;  // the vehicle of a replay, while one plays
    bool recording = false;
    int recordedSamples = 0;
    float rideTime = 0;     // seconds of the run, the clock of recording and ghost
    float ghostSeconds = 0; // length of the ghost ridden against
    bool replaying = false;
    float replayTime = 0;
    bool replayEnded = false;         // the last replay played to its end (not skipped)
    engine::Vec3 replayEndPosition{}; // where the last replay ended
    float lastRunSeconds = 0;  // length of the last run recorded to its end
    int lastRunBytes = 0;      // its size in the file form
    bool lastRunKept = false;  // it became the level's ghost

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Hooks of the level controller.
    void OnTimerRun();                  // a timer run starts (not the continue's)
    void OnRunFinished(bool newBest);  // the completion scored the run

    // UI.
    void OnReplay();
    void OnSkipReplay();

    // The run just ridden (to its end), for replays and exports.
    const GhostRecording& lastRun() const { return lastRun_; }

private:
    void sample(GameManager& gm, bool final);
    void startRacing(GameManager& gm);
    void placeGhost(GameManager& gm);
    void startReplay(const GhostRecording& run, bool standalone);
    void endReplay();
    GhostInputs inputsOf(engine::GameObject* vehicle) const;

    GhostRecording run_;
    GhostRecording lastRun_;
    GhostRecording ghostRun_;
    GhostRecording replayRun_;
    GhostMotion ghostMotion_, replayMotion_;
    bool hasGhost_ = false;
    bool triedGhost_ = false;
    double rideStart_ = 0;
    double nextSample_ = 0;
    std::uint64_t lastVehicle_ = 0;  // handle of the vehicle sampled last: a new one is a cut
    bool standalone_ = false;        // --replay: no ride of our own
    bool standaloneStarted_ = false;
    // What the replay changed, to put back.
    ObjRef hiddenPlayer_;
    ObjRef cameraTargetBefore_;
    bool bikeCamWasActive_ = false, carCamWasActive_ = false, pagesCanvasWasOn_ = false, controlsWereOn_ = false;
};

}  // namespace game
