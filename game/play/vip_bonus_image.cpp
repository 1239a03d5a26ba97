// The VIP badge picture.
#include "game/play/vip_bonus_image.h"

#include "engine/core/game_object.h"
#include "engine/platform/log.h"

namespace game {

// Sets up the badge once on waking; without an image component it warns and changes nothing.
void VipBonusImage::Awake() {
    auto* img = getComponent<engine::Image>();
    if (!img) {
        engine::Log::warn("VipBonusImage: " + (gameObject() ? gameObject()->path() : std::string("?")) + " has no image");
        return;
    }
    // Enabled here, so an image switched off in the scene still appears.
    img->setEnabled(true);
    img->sprite = noVip;
}

ZV_TYPE(VipBonusImage, engine::Behaviour) { t.field("noVip", &VipBonusImage::noVip); }

}  // namespace game
