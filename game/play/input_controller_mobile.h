// InputControllerMobile: turns the drag of a touch area into the look direction of the
// RotationController on the same object, and asks for 60 frames a second.
// Depends on kits/motorbike/touch_drag_area.h, engine/platform/application.h, rotation_controller.h.
#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/web/web.h"
#include "game/play/rotation_controller.h"
#include "kits/motorbike/touch_drag_area.h"

namespace game {

class InputControllerMobile : public engine::Behaviour {
public:
    engine::Ref<RotationController> RController;
    engine::Ref<kits::TouchDragArea> touchAim, touchShoot, touchZoom, touchJump, touchSwitch;
    std::shared_ptr<const engine::Picture> ImgButton;
    float TouchSensMult = 0.05f;

    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace game
