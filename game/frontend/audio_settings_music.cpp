// The music switch.
#include "game/frontend/audio_settings_music.h"

#include "engine/platform/log.h"
#include "game/common/instances.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_zevrando.h"
#include "game/progress/game_data.h"

namespace game {

// Keeps the stored music choice, the switch's picture and the menus' music in step. Awake writes
// the first default before CheckMusic reads it, so a first start shows "On". Every later change
// goes to the store first and then through CheckMusic.
void MusicOnOff::Awake() {
    FirstTimeMusicOn();
    CheckMusic();
}

void MusicOnOff::FirstTimeMusicOn() {
    if (prefInt("OneTimeMusicCheck") != 0) return;
    engine::Log::debug("MusicOn");
    setPrefText("Music", "On");
    setPrefInt("OneTimeMusicCheck", 1);
}

void MusicOnOff::show(const engine::Sprite& s) {
    if (auto* img = getComponent<engine::Image>()) img->sprite = s;
}

void MusicOnOff::CheckMusic() {
    const std::string music = prefText("Music");
    // An unset value is off as well, but gives no warning.
    if (music != "On" && music != "Off" && !music.empty())
        engine::Log::warn("MusicOnOff: \"Music\" holds \"" + music + "\"; only \"On\" means on, so the music is off");
    show(music == "On" ? onTexture : OffTexture);
    callLive(&Menu::CheckBgMusic);
    callLive(&MenuZevrando::CheckBgMusic);
}

// Accepts a null source, so a menu without music can call it.
void MusicOnOff::applyTo(engine::AudioSource* music) {
    if (!music) return;
    music->loop = true;
    music->setEnabled(prefText("Music") == "On");
}

void MusicOnOff::SwitchMusic() {
    // Anything but "On" counts as off, so a damaged value becomes "On" at the first switch.
    if (prefText("Music") != "On") {
        show(onTexture);
        setPrefText("Music", "On");
    } else {
        show(OffTexture);
        setPrefText("Music", "Off");
    }
    CheckMusic();
}

ZV_TYPE(MusicOnOff, engine::Behaviour) {
    t.field("onTexture", &MusicOnOff::onTexture);
    t.field("OffTexture", &MusicOnOff::OffTexture);
    t.op("FirstTimeMusicOn", &MusicOnOff::FirstTimeMusicOn);
    t.op("CheckMusic", &MusicOnOff::CheckMusic);
    t.op("SwitchMusic", &MusicOnOff::SwitchMusic);
}

}  // namespace game
