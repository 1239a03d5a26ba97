// A level controller for tests: takes the level controller's place in a scene and records each
// call it receives as text ("ShowDirection 2", "OnPark Front").
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/play/level_controller.h"
#include "kits/motorbike/bike_camera.h"

namespace testgame {

// Stands in for the level controller: it claims that role when it wakes, and each overridden void
// method then appends one entry to calls, with the argument after a space where there is one.
// Tests read calls for the order of events or use count for a tally.
class LevelControllerProbe : public engine::Behaviour, public game::LevelController {
public:
    engine::Ref<kits::BikeCamera> bikeCam;
    std::vector<std::string> calls;

    void Awake() override { claim(this); }
    void OnFinished() override { calls.push_back("OnFinished"); }
    void ShowDirection(int d) override { calls.push_back("ShowDirection " + std::to_string(d)); }
    void LevelFailedByCrash() override { calls.push_back("LevelFailedByCrash"); }
    void LevelFailedByCrashDelay() override { calls.push_back("LevelFailedByCrashDelay"); }
    void StartGame() override { calls.push_back("StartGame"); }
    void OnParkGear() override { calls.push_back("OnParkGear"); }
    void OnLeavePark() override { calls.push_back("OnLeavePark"); }
    void OnPark(const std::string& s) override { calls.push_back("OnPark " + s); }
    void OnNotPark(const std::string& s) override { calls.push_back("OnNotPark " + s); }
    void CheckControl(int i) override { calls.push_back("CheckControl " + std::to_string(i)); }
    // Answers without adding to calls, so asking for the camera never disturbs an expected
    // sequence. A test that needs one assigns bikeCam first.
    kits::BikeCamera* bikeCamera() const override { return bikeCam.get(); }

    // Compares whole entries, argument included: "ShowDirection" alone does not match
    // "ShowDirection 2".
    long count(const std::string& c) const { return std::count(calls.begin(), calls.end(), c); }
};

}  // namespace testgame
