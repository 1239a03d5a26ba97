// SoundOnOff: the sound switch. Keeps "Sound" ("On"/"Off") in the store and mutes or unmutes
// everything the app plays through the engine's master volume (AudioListener).
// Depends on engine/core, engine/ui (Text), engine/audio, game/progress (store).
#pragma once
#include "engine/core/component.h"
#include "engine/ui/ui.h"

namespace game {

class SoundOnOff : public engine::Behaviour {
public:
    engine::Ref<engine::Text> txtSound;

    void Awake() override;

    void FirstTimeSoundOn();
    void CheckSound();
    void SwitchSound();

private:
    void say(const char* s);
};

}  // namespace game
