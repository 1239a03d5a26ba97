// GearManager: the gear lever (P, R, D). The knob moves between its stops with short bounce tweens;
// every move to or from reverse passes the point between reverse and drive, finishing in a
// completion operation. Shifting to park asks the level controller for the parking check;
// shifting out of park stops it. The lever follows the vehicle: rolling forward shows D, rolling
// back shows R.
// `gearisIn` (1 drive, 0 park, -1 reverse) is class-wide so the engine sound can read it.
// Depends on engine/tween, game/progress/game_data.h, play_links.h.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class GearManager : public engine::Behaviour {
public:
    static inline int gearisIn = 1;

    std::string currentPoint = "D";
    engine::Ref<engine::GameObject> gearObj;
    engine::Ref<engine::GameObject> pointP, pointR, pointD, pointBtw;
    engine::Ref<engine::Component> GameM;

    void Start() override;
    void Update() override;
    void OnParkPadal();
    void OnReverse();
    void OnDrive();
    void FromBtnToR();
    void FromBtnToD();
    void FromBtnToDForP();
    void OnClick();

    static constexpr float moveTime = 0.15f;

private:
    void moveKnob(const engine::Ref<engine::GameObject>& stop, void (GearManager::*completion)() = nullptr);
    void parkGear();
    void leavePark();
};

}  // namespace game
