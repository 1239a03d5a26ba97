// The HUD's speedometer and route progress.
#include "game/play/ride_gauges.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "game/play/game_manager.h"
#include "game/play/level_route.h"
#include "kits/motorbike/bike_controller.h"
#include "kits/vehicle/car_controller.h"

namespace game {

// Takes the vehicle and the levels from the GameManager, derives a whole speed and a route
// fraction from them, then writes both to the HUD. Without a manager or vehicle both fall to 0,
// and without a route the progress does. The last vehicle, route and segment are remembered
// between frames, so the route search can carry on from where it was.
void RideGauges::LateUpdate() {
    GameManager* gm = GameManager::instance.get();
    engine::GameObject* rider = gm ? gm->player.get() : nullptr;
    float kmh = 0;
    if (rider) {
        if (auto* car = rider->getComponent<kits::CarController>()) kmh = car->speed;
        else if (auto* bike = rider->getComponent<kits::BikeController>()) kmh = bike->speed;
    }
    // The sign is dropped, so reversing at -12.6 shows 13, and the cap keeps the readout to three
    // digits.
    speed = static_cast<int>(std::lround(std::min(std::fabs(kmh), 999.0f)));

    LevelRoute* route = gm ? LevelRoute::activeOf(gm->Levels) : nullptr;
    if (rider != rider_.get() || route != route_.get()) {
        // A new vehicle (a retry, a continue at the save point) or another level: find it afresh.
        rider_ = rider;
        route_ = route;
        // The waypoint count is one past the last waypoint index, so it names no segment and
        // carries nothing over from the old route.
        segment_ = route ? route->waypoints.size() : 0;
    }
    if (rider && route) {
        float length = route->length();
        // A route of zero length would divide by zero, so it reads as 0. At 150 along a route of
        // 600 the result is 0.25.
        progress = length > 0 ? std::clamp(route->distanceAlong(rider->transform.position(), segment_) / length, 0.0f, 1.0f) : 0;
    } else {
        progress = 0;
    }

    // The text is rebuilt just when the number changes. shownSpeed_ starts at -1, which speed
    // cannot be, so the first frame writes even a 0.
    if (engine::Text* t = speedText.get(); t && speed != shownSpeed_) {
        t->text = std::to_string(speed);
        shownSpeed_ = speed;
    }
    if (engine::Image* img = progressFill.get()) img->fillAmount = progress;
}

ZV_TYPE(RideGauges, engine::Behaviour) {
    t.field("speedText", &RideGauges::speedText);
    t.field("progressFill", &RideGauges::progressFill);
    t.field("speed", &RideGauges::speed);
    t.field("progress", &RideGauges::progress);
}

}  // namespace game
