// The level route record of every level.
#include "game/play/level_route.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/platform/log.h"

namespace game {

// Stores a level's path as points local to its object and tells how far along it a world position
// lies. The position is projected onto the segments on the x-z plane, and the caller keeps the
// last segment so that the next search can be short. A route that fails its check at start is only
// logged and stays in use.
engine::Vec3 LevelRoute::worldWaypoint(std::size_t i) const {
    if (i >= waypoints.size()) return {};
    if (!gameObject()) return waypoints[i];
    return gameObject()->transform.transformPoint(waypoints[i]);
}

float LevelRoute::length() const {
    // Sums 3D distances between the points as stored, without the object's transform; fewer than
    // two points give 0.
    float sum = 0;
    for (std::size_t i = 1; i < waypoints.size(); ++i) sum += (waypoints[i] - waypoints[i - 1]).length();
    return sum;
}

// segment is both hint and result, so a caller should pass the same variable each time; with fewer
// than two waypoints it is left unchanged.
float LevelRoute::distanceAlong(engine::Vec3 world, std::size_t& segment) const {
    const std::size_t n = waypoints.size();
    if (n < 2) return 0;
    struct Best {
        float dist2 = INFINITY, along = 0;
        std::size_t seg = 0;
    };
    auto search = [&](std::size_t from, std::size_t to) {
        Best b;
        float start = 0;
        // Starts at 0 even when from is larger, because start must add up the length of the
        // skipped segments too.
        for (std::size_t i = 0; i + 1 < n && i < to; ++i) {
            engine::Vec3 a = worldWaypoint(i), c = worldWaypoint(i + 1);
            float dx = c.x - a.x, dz = c.z - a.z, len2 = dx * dx + dz * dz, len = std::sqrt(len2);
            if (i >= from) {
                // For a = (0, 0), c = (10, 0) and a position (4, 3), t is 40 / 100 = 0.4, the
                // squared distance 9 and the result start + 4. Coincident points take t = 0, which
                // avoids a division by zero.
                float t = len2 > 1e-6f ? std::clamp(((world.x - a.x) * dx + (world.z - a.z) * dz) / len2, 0.0f, 1.0f) : 0;
                float px = a.x + dx * t - world.x, pz = a.z + dz * t - world.z;
                if (float d2 = px * px + pz * pz; d2 < b.dist2) b = {d2, start + len * t, i};
            }
            start += len;
        }
        return b;
    };
    // The window reaches from two segments back to seven ahead: a hint of 5 tries segments 3 to
    // 12. The test also keeps the unsigned subtraction from wrapping below 0.
    std::size_t from = segment > 2 ? segment - 2 : 0;
    Best b = search(from, std::min(n - 1, segment + 8));
    // Farther than twice roadWidth from the window, or with a hint past the end that leaves the
    // distance infinite, the whole route is searched.
    if (!(b.dist2 < roadWidth * roadWidth * 4)) b = search(0, n - 1);
    segment = b.seg;
    return b.along;
}

LevelRoute* LevelRoute::activeOf(const std::vector<engine::Ref<engine::GameObject>>& levels) {
    // An active level without a route does not end the search; the next active one is tried.
    for (const auto& r : levels)
        if (engine::GameObject* lv = r.get(); lv && lv->activeInHierarchy())
            if (auto* route = lv->getComponent<LevelRoute>()) return route;
    return nullptr;
}

bool LevelRoute::valid(std::string& why) const {
    if (waypoints.size() < 2) {
        why = "a route needs at least two waypoints, found " + std::to_string(waypoints.size());
        return false;
    }
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        const engine::Vec3& p = waypoints[i];
        // Must come before the distance test: a comparison with a NaN distance is false and would
        // let the point through.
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
