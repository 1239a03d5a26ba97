// The controllers' shared checks (see body_checks.h).
#include "kits/vehicle/body_checks.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"

namespace kits {

// Gives "?" for a component without a game object; c itself must not be null.
std::string pathOf(const engine::Component* c) { return c->gameObject() ? c->gameObject()->path() : "?"; }

// Repairs the body in place, so the error appears once and not on later calls. A missing body is
// left alone. Zero, negative, infinite and NaN masses are replaced, NaN because it fails the
// comparison with 0.
void checkMass(engine::Rigidbody* rb, const char* controller, float typicalKg) {
    if (!rb || (rb->mass > 0 && std::isfinite(rb->mass))) return;
    char buf[32], kg[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(rb->mass));
    std::snprintf(kg, sizeof kg, "%g", static_cast<double>(typicalKg));
    engine::Log::error(std::string(controller) + " on \"" + pathOf(rb) + "\": mass " + buf + " is not positive; using " + kg +
                       " kg");
    rb->mass = typicalKg;
}

}  // namespace kits
