// What the car and the motorbike controllers check alike in the values they are given: inputs
// that are not numbers, and a body without a usable mass.
// Depends on engine/core, engine/physics/rigidbody.h.
#pragma once
#include <cmath>
#include <string>

namespace engine {
class Component;
class Rigidbody;
}  // namespace engine

namespace kits {

inline float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// The object path of a component, for messages ("?" when it has no object).
std::string pathOf(const engine::Component* c);

// A vehicle body with no usable mass gets the mass of a typical vehicle of its kind, said in the
// log as "<controller> on "<path>": mass <m> is not positive; using <kg> kg".
void checkMass(engine::Rigidbody* rb, const char* controller, float typicalKg);

}  // namespace kits
