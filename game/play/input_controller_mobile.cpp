// Touch drags to look input.
#include "game/play/input_controller_mobile.h"

#include "engine/platform/application.h"
#include "engine/ui/graphic.h"

namespace game {

// Each frame the drag of the aim area is scaled and handed to the rotation controller that Awake
// found on the same object; without either of them no look input is sent.
void InputControllerMobile::Awake() { RController = getComponent<RotationController>(); }

void InputControllerMobile::Start() { engine::Application::setTargetFrameRate(60); }

void InputControllerMobile::Update() {
    // Read ahead of the early return below, so it happens even with no aim area or rotation
    // controller.
    if (kits::TouchDragArea* shoot = touchShoot.get()) (void)shoot->getDragDirection(true);
    kits::TouchDragArea* aim = touchAim.get();
    RotationController* r = RController.get();
    if (!aim || !r) return;
    engine::Vec2 d = aim->getDragDirection(true);
    // The vertical part is negated before scaling: at the default 0.05 a drag of (10, 4) aims by
    // (0.5, -0.2).
    r->Aim(engine::Vec2{d.x, -d.y} * TouchSensMult);
}

ZV_TYPE(InputControllerMobile, engine::Behaviour) {
    t.field("RController", &InputControllerMobile::RController);
    t.field("touchAim", &InputControllerMobile::touchAim);
    t.field("touchShoot", &InputControllerMobile::touchShoot);
    t.field("touchZoom", &InputControllerMobile::touchZoom);
    t.field("touchJump", &InputControllerMobile::touchJump);
    t.field("touchSwitch", &InputControllerMobile::touchSwitch);
    t.field("ImgButton", &InputControllerMobile::ImgButton);
    t.field("TouchSensMult", &InputControllerMobile::TouchSensMult);
}

}  // namespace game
