// The sound switch.
#include "game/frontend/audio_settings_sound.h"

#include "engine/audio/audio.h"
#include "engine/platform/log.h"
#include "game/progress/game_data.h"

namespace game {

// Applies the stored "Sound" text to the app's master volume and to the label, where only the
// exact word "On" means on. Awake has to seed that text before checking it, because a store
// without it would make CheckSound mute the app. SwitchSound later changes the stored word, the
// volume and the label together.
void SoundOnOff::Awake() {
    FirstTimeSoundOn();
    CheckSound();
}

void SoundOnOff::say(const char* s) {
    if (engine::Text* t = txtSound.get()) t->text = s;
}

// The OneTimeSoundCheck marker lets the body run once per store, so later starts do not overwrite
// a player's "Off" with "On".
void SoundOnOff::FirstTimeSoundOn() {
    if (prefInt("OneTimeSoundCheck") != 0) return;
    setPrefText("Sound", "On");
    setPrefInt("OneTimeSoundCheck", 1);
    engine::AudioListener::setVolume(1);
}

void SoundOnOff::CheckSound() {
    const std::string sound = prefText("Sound");
    if (sound != "On") {
        if (sound != "Off" && !sound.empty())
            engine::Log::warn("SoundOnOff: \"Sound\" holds \"" + sound + "\"; only \"On\" means on, so the sound is off");
        engine::AudioListener::setVolume(0);
        say("Sound Off");
    } else {
        engine::AudioListener::setVolume(1);
        say("Sound On");
    }
}

void SoundOnOff::SwitchSound() {
    const std::string sound = prefText("Sound");
    if (sound != "On") {
        // The label follows the switch also when nothing was stored yet.
        say("Sound On");
        setPrefText("Sound", "On");
        engine::AudioListener::setVolume(1);
    } else {
        engine::AudioListener::setVolume(0);
        say("Sound Off");
        setPrefText("Sound", "Off");
    }
}

ZV_TYPE(SoundOnOff, engine::Behaviour) {
    t.field("txtSound", &SoundOnOff::txtSound);
    t.op("FirstTimeSoundOn", &SoundOnOff::FirstTimeSoundOn);
    t.op("CheckSound", &SoundOnOff::CheckSound);
    t.op("SwitchSound", &SoundOnOff::SwitchSound);
}

}  // namespace game
