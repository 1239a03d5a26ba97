// The level controller's parking: the car standing in the bay in park gear ends the level.
#include "game/play/game_manager.h"

#include "engine/core/engine.h"
#include "game/play/game_manager_common.h"

namespace game {

using namespace gm;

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

}  // namespace game
