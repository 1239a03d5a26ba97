// Exploder and its debris pieces. Depends on engine/core, engine/physics, engine/platform.
#include "kits/effects/exploder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"

namespace kits {

using engine::Random;
using engine::Vec3;

// Bursts an object into short-lived physics pieces. ExplodeNow() sets up each piece in one pass:
// its place, turn and size, an optional collider, a body with starting speeds, and a Debris
// component. Debris::Start() then schedules the piece's removal, so the exploder keeps no list of
// them. A lifetime that is zero, negative or not finite becomes 0.01 seconds, so that a bad value
// cannot leave pieces in the level for good.
void Debris::Start() { engine::Destroy(gameObject(), std::isfinite(lifetime) && lifetime > 0 ? lifetime : 0.01f); }

void Exploder::ExplodeNow() {
    engine::Engine* e = engine::Engine::current();
    if (!e || !gameObject()) return;
    ++explodeCount;
    // 500 fragments become 200 and -3 become none, each with a warning; explodeCount has gone up
    // either way.
    int n = std::clamp(fragments, 0, 200);
    if (n != fragments) engine::Log::warn("Exploder on \"" + gameObject()->path() + "\": " + std::to_string(fragments) +
                                          " fragments is out of range; using " + std::to_string(n));
    Vec3 at = transform().position();
    float size = std::isfinite(debrisSize) && debrisSize > 0 ? debrisSize : 0.15f;
    for (int i = 0; i < n; ++i) {
        // y starts at 0.2, so each piece sets off upwards. The braces fix the order of the draws
        // as x, y, z, which a replay from the same seed relies on.
        Vec3 dir{Random::range(-1.0f, 1.0f), Random::range(0.2f, 1.0f), Random::range(-1.0f, 1.0f)};
        dir = dir.normalized();
        if (dir.sqrLength() == 0) dir = Vec3::up();
        engine::GameObject* piece = e->createObject(gameObject()->name + " Debris");
        // The offset lies along the direction of flight: with radius 0.4, a draw of 0.5 puts the
        // piece 0.2 from the centre.
        piece->transform.localPosition = at + dir * (radius * Random::value());
        piece->transform.localRotation = engine::Quat::euler(Random::range(0.0f, 360.0f), Random::range(0.0f, 360.0f), 0);
        piece->transform.localScale = Vec3::one() * size;
        if (collide) piece->addComponent<engine::BoxCollider>();
        auto* rb = piece->addComponent<engine::Rigidbody>();
        rb->mass = 0.2f;
        // force acts as a speed and is not divided by the mass: 6 gives 3.6 to 6 m/s.
        rb->velocity = dir * (force * Random::range(0.6f, 1.0f));
        rb->angularVelocity = {Random::range(-8.0f, 8.0f), Random::range(-8.0f, 8.0f), Random::range(-8.0f, 8.0f)};
        piece->addComponent<Debris>()->lifetime = debrisLifetime;
    }
    // Done even when no pieces were made, so fragments = 0 with this flag simply makes the object
    // vanish.
    if (hideOnExplode) gameObject()->SetActive(false);
}

ZV_TYPE(Exploder, engine::Behaviour) {
    t.field("fragments", &Exploder::fragments);
    t.field("radius", &Exploder::radius);
    t.field("force", &Exploder::force);
    t.field("debrisSize", &Exploder::debrisSize);
    t.field("debrisLifetime", &Exploder::debrisLifetime);
    t.field("collide", &Exploder::collide);
    t.field("hideOnExplode", &Exploder::hideOnExplode);
    t.field("explodeCount", &Exploder::explodeCount);
    t.op("ExplodeNow", &Exploder::ExplodeNow);
}

ZV_TYPE(Debris, engine::Behaviour) { t.field("lifetime", &Debris::lifetime); }

}  // namespace kits
