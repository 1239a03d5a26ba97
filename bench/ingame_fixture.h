// What the in-game benchmarks share: quiet logs and a level loaded the way the menu leaves it.
// Header only (bench/CMakeLists.txt makes one program per bench_*.cpp).
// Depends on the engine (scene files from the asset folder named by ZV_ASSET_DIR) and the game.
#pragma once
#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/prefs/prefs.h"
#include "engine/scene_io/scene_io.h"
#include "game/play/game_manager.h"

namespace bench {

inline constexpr double kFrame = 1.0 / 60;

// Quiet logs: the levels' opening camera logs at error level on every load.
struct Quiet {
    engine::LogLevel old = engine::Log::echoLevel();
    Quiet() {
        engine::Log::setEchoLevel(static_cast<engine::LogLevel>(static_cast<int>(engine::LogLevel::Error) + 1));
        engine::Log::setCaptureLimit(4096);
        engine::SceneIO::setAssetRoot(ZV_ASSET_DIR);
    }
    ~Quiet() { engine::Log::setEchoLevel(old); }
};

// "InGame" with the level and vehicle class stored (vehicle 1), after its first frame.
inline game::GameManager* loadLevel(engine::Engine& e, int level, int carMode) {
    e.prefs().setInt("Level", level);
    e.prefs().setInt("CarMode", carMode);
    e.prefs().setInt("Vehicle", 1);
    e.loadSceneNow("InGame");
    e.frame(kFrame);
    return game::GameManager::instance.get();
}

}  // namespace bench
