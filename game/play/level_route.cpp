// The level route record of every level.
#include "game/play/level_route.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/platform/log.h"

namespace game {

engine::Vec3 LevelRoute::worldWaypoint(std::size_t i) const {
    if (i >= waypoints.size()) return {};
    if (!gameObject()) return waypoints[i];
    return gameObject()->transform.transformPoint(waypoints[i]);
}

float LevelRoute::length() const {
    float sum = 0;
    for (std::size_t i = 1; i < waypoints.size(); ++i) sum += (waypoints[i] - waypoints[i - 1]).length();
    return sum;
}

bool LevelRoute::valid(std::string& why) const {
    if (waypoints.size() < 2) {
        why = "a route needs at least two waypoints, found " + std::to_string(waypoints.size());
        return false;
    }
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        const engine::Vec3& p = waypoints[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            why = "waypoint " + std::to_string(i) + " is not a number";
            return false;
        }
        if (i > 0 && (p - waypoints[i - 1]).length() > 60.0f) {
            why = "waypoints " + std::to_string(i - 1) + " and " + std::to_string(i) + " are more than 60 m apart";
            return false;
        }
    }
    return true;
}

void LevelRoute::Start() {
    std::string why;
    if (!valid(why))
        engine::Log::warn("LevelRoute: " + (gameObject() ? gameObject()->path() : std::string("?")) + ": " + why);
}

ZV_TYPE(LevelRoute, engine::Behaviour) {
    t.field("waypoints", &LevelRoute::waypoints);
    t.field("parking", &LevelRoute::parking);
    t.field("cruiseSpeed", &LevelRoute::cruiseSpeed);
    t.field("roadWidth", &LevelRoute::roadWidth);
}

}  // namespace game
