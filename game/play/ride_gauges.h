// RideGauges: the speedometer and the route progress bar of the in-game HUD. Every frame it reads
// the ridden vehicle's speed (car or bike package) and how far along the active level's route the
// vehicle stands, and shows both; `speed` and `progress` are fields so scripts can read them.
// Depends on engine/ui, game_manager.h (the vehicle and the levels), level_route.h, the vehicle
// and motorbike kits (their speed).
#pragma once
#include <cstddef>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace game {

class LevelRoute;

class RideGauges : public engine::Behaviour {
public:
    engine::Ref<engine::Text> speedText;      // the number of km/h
    engine::Ref<engine::Image> progressFill;  // a filled image, 0 at the start and 1 at the end
    int speed = 0;                            // km/h, whole, never negative
    float progress = 0;                       // 0 to 1 along the route

    void LateUpdate() override;

private:
    engine::Ref<engine::GameObject> rider_;
    engine::Ref<LevelRoute> route_;
    std::size_t segment_ = 0;  // the route segment the vehicle was last found on
    int shownSpeed_ = -1;
};

}  // namespace game
