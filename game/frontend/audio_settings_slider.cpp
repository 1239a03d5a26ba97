// The volume slider.
#include "game/frontend/audio_settings_slider.h"

#include "engine/platform/log.h"

namespace game {

// Sets the volume of the audio source on its own object from a slider, as a share of the slider's
// maximum. Until Start has found that source, changes do nothing.
void SoundBaseOnSlider::Start() { _theAudio = getComponent<engine::AudioSource>(); }

void SoundBaseOnSlider::ChangeOfVolue() {
    engine::AudioSource* audio = _theAudio.get();
    engine::Slider* slider = speedSlider.get();
    if (!audio || !slider) return;
    // Guards the division below; the volume keeps its last value.
    if (slider->maxValue <= 0) {
        engine::Log::warn("SoundBaseOnSlider: the slider's maximum is " + std::to_string(slider->maxValue) +
                          "; the volume stays " + std::to_string(static_cast<float>(audio->volume)));
        return;
    }
    // A slider at its maximum gives 1, whatever that maximum is, and 0 gives silence.
    audio->volume = slider->getValue() / slider->maxValue;
}

ZV_TYPE(SoundBaseOnSlider, engine::Behaviour) {
    t.field("speedSlider", &SoundBaseOnSlider::speedSlider);
    t.field("_theAudio", &SoundBaseOnSlider::_theAudio);
    t.op("ChangeOfVolue", &SoundBaseOnSlider::ChangeOfVolue);
}

}  // namespace game
