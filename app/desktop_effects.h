// The effects kit's particles and skid marks as the particle renderer draws them: each puff's
// opacity and size over its life, and the marks' darkness as they fade. Nothing is collected when
// the particles are switched off.
// Depends on kits/effects/particles.h, engine/render/particle_renderer.h.
#pragma once
#include <vector>

#include "engine/render/particle_renderer.h"

namespace engine {

struct EffectsDrawList {
    std::vector<GroundQuad> marks;
    std::vector<Billboard> particles;
    void clear() {
        marks.clear();
        particles.clear();
    }
};

void collectEffects(EffectsDrawList& out);

}  // namespace engine
