// MusicOnOff: the music switch. Keeps "Music" ("On"/"Off") in the store, shows the matching
// picture on its own UI image and has the menu (car or bike) switch its music at once.
// Depends on engine/core, engine/ui (Image, Sprite), game/progress (store); the car menu is reached
// by name (game/common/instances.h).
#pragma once
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/ui/ui.h"

namespace game {

class MusicOnOff : public engine::Behaviour {
public:
    engine::Sprite onTexture;
    engine::Sprite OffTexture;

    void Awake() override;

    void FirstTimeMusicOn();
    void CheckMusic();
    void SwitchMusic();

    // A menu's music source, looping, on exactly while "Music" is "On".
    static void applyTo(engine::AudioSource* music);

private:
    void show(const engine::Sprite& s);
};

}  // namespace game
