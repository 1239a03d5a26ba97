// Effects to draw (see desktop_effects.h).
#include "app/desktop_effects.h"

#include <algorithm>
#include <cmath>

#include "kits/effects/particles.h"

namespace engine {

void collectEffects(EffectsDrawList& out) {
    out.clear();
    if (!kits::Effects::enabled) return;
    for (const kits::SkidSegment& s : kits::Effects::marks().segments()) {
        float a = s.alpha * kits::SkidMarks::fade(s);
        if (a > 0.01f) out.marks.push_back({s.a0, s.a1, s.b0, s.b1, {0.04f, 0.04f, 0.045f, a}});
    }
    const auto& ps = kits::Effects::pool().particles();
    out.particles.reserve(ps.size());
    for (const kits::Particle& p : ps) {
        float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
        // A quick fade in, then out over the rest of its life; fire cools towards red.
        float fade = std::min(1.0f, p.age / 0.05f) * (1 - t);
        Color c = p.color;
        if (p.additive) c = {c.r, c.g * (1 - 0.45f * t), c.b * (1 - 0.7f * t), c.a};
        c.a *= p.additive ? fade : fade * fade;
        out.particles.push_back({p.position, p.size, c, p.additive});
    }
}

}  // namespace engine
