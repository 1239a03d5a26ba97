// The effects package's particles and ground marks: a pool of short-lived billboards (dust, smoke,
// sparks, flames, sparkles) with a fixed cap, and a ring of skid-mark quads lying on the ground,
// also capped. Both advance on game time only and draw their spread from a generator of their own,
// so a run replays exactly and the engine's random sequence (which play uses) is never touched.
// `Effects` is the class-wide face: bursts for the game's events, the counters scripts read to see
// that an emitter fired, and the switch that turns drawing off. Nothing here collides or pushes.
// Depends on engine/core (math; the registry, for the class-wide fields scripts read).
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace kits {

struct Particle {
    engine::Vec3 position{};
    engine::Vec3 velocity{};
    engine::Color color = engine::Color::white();
    float size = 0.3f;     // metres across at birth
    float grow = 0;        // metres per second the size changes by
    float age = 0, life = 1;
    float drag = 0;        // fraction of velocity lost per second
    float gravity = 0;     // m/s^2 downwards (negative floats up)
    bool additive = false; // glows (fire, sparks) rather than covers (dust, smoke)
};

class ParticlePool {
public:
    static constexpr int kCapacity = 1024;
    ParticlePool();
    // When full, slots are reused in turn, so a busy moment never grows the pool.
    void spawn(const Particle& p);
    void update(float dt);
    void clear();
    int alive() const { return static_cast<int>(live_.size()); }
    const std::vector<Particle>& particles() const { return live_; }

private:
    std::vector<Particle> live_;
    std::uint32_t nextVictim_ = 0;
};

// A quad on the ground: corners a0 a1 (where the last segment ended) to b0 b1.
struct SkidSegment {
    engine::Vec3 a0{}, a1{}, b0{}, b1{};
    float alpha = 0.6f;
    float age = 0;
};

class SkidMarks {
public:
    static constexpr int kCapacity = 1024;
    static constexpr float kFadeStart = 14, kLife = 20;  // seconds
    void add(const SkidSegment& s);
    void update(float dt);
    void clear();
    // Oldest first; count() of them are in use.
    const std::vector<SkidSegment>& segments() const { return ring_; }
    int count() const { return static_cast<int>(ring_.size()); }
    // 0..1: how much of its darkness a segment still has.
    static float fade(const SkidSegment& s);

private:
    std::vector<SkidSegment> ring_;
    std::size_t head_ = 0;  // next slot to overwrite once full
};

// A small deterministic generator (xorshift), for the spread of particles.
class EffectRandom {
public:
    explicit EffectRandom(std::uint32_t seed = 0x2545f491u) : s_(seed ? seed : 1) {}
    float value();                       // 0..1
    float range(float lo, float hi) { return lo + (hi - lo) * value(); }
    engine::Vec3 inSphere(float radius);

private:
    std::uint32_t s_;
};

enum class Burst {
    Sparkle,    // a coin or a star taken
    SavePoint,  // a save point passed
    Finish,     // the finish line crossed
    Sparks,     // metal on something hard
    Crash,      // the vehicle is wrecked: sparks, fire and smoke
    Landing,    // dust thrown up by wheels coming down
};

// Class-wide only; a component type so scripts reach its fields by name (Effects.crashBursts).
class Effects : public engine::Behaviour {
public:
    // Off: emitters still count their events, but nothing is spawned or drawn.
    static inline bool enabled = true;
    // What fired since the scene loaded (scripts read these).
    static inline int dustPuffs = 0, smokePuffs = 0, skidSegments = 0, flamePuffs = 0;
    static inline int sparkles = 0, savePointBursts = 0, finishBursts = 0, sparkBursts = 0, crashBursts = 0,
                      landingBursts = 0, jumps = 0;
    static inline int alive = 0;  // particles in the pool after the last update
    // The player's engine, as the sound hears it.
    static inline float rpm = 0;
    static inline int gear = 1;

    static ParticlePool& pool();
    static SkidMarks& marks();
    static EffectRandom& random();

    static void burst(Burst kind, engine::Vec3 at, engine::Vec3 carry = {});
    // Continuous emitters, called per frame with the number of puffs due.
    static void dust(engine::Vec3 at, engine::Vec3 carry, int count, bool smoke);
    static void flame(engine::Vec3 at, engine::Vec3 backwards, engine::Vec3 carry, int count);
    static void skid(const SkidSegment& s);

    static void update(float dt);
    // A fresh engine: empty pool and marks, counters at 0, the generator at its seed.
    static void reset();
};

}  // namespace kits
