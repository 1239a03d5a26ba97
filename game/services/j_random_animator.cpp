// Random animation switch (engine Random: reproducible under --seed).
#include "game/services/j_random_animator.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/platform/random.h"

namespace game {

void JRandomAnimator::Awake() {
    auto* anim = getComponent<engine::Animation>();
    if (!anim) return;
    if (engine::Random::range(0, 2) == 1) anim->setEnabled(true);
}

ZV_TYPE(JRandomAnimator, engine::Behaviour) {}

}  // namespace game
