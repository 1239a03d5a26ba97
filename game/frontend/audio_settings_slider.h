// SoundBaseOnSlider: a slider that sets the volume of the audio source on its own object.
// Depends on engine/core, engine/ui (Slider), engine/audio.
#pragma once
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/ui/ui.h"

namespace game {

class SoundBaseOnSlider : public engine::Behaviour {
public:
    engine::Ref<engine::Slider> speedSlider;
    engine::Ref<engine::AudioSource> _theAudio;

    void Start() override;
    void ChangeOfVolue();
};

}  // namespace game
