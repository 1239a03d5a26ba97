// What a ride throws off, watched from outside the vehicles: every frame, from the state the car
// and bike packages already publish (speed, inputs, grounded wheels, a bike's crash), the player's
// vehicles emit dust from spinning wheels, smoke and skid marks when they slide, a flame while
// boosting and dust where they land; the same watch plays the tyre squeal, boost roar, jump and
// landing sounds, and bends the engine loop ("Engine") by the revs of a simple gearbox.
// It reads only: nothing here pushes a body, touches the engine's random numbers or changes what
// the game decides. Setting `effects.particles` (true) switches the particles off for a run.
// Depends on engine/core, engine/audio, engine/physics, kits/vehicle, kits/motorbike, particles.h.
#pragma once

namespace kits {

// Revs of a five-speed gearbox from road speed: up a gear near the top of each band, down with
// some slack, revving freely with the wheels off the ground. Pitch and timbre are what the
// engine loop is bent by.
class EngineRevs {
public:
    static constexpr int kGears = 5;
    static constexpr float kIdle = 900, kRedline = 7000;

    void update(float speedKmh, float topSpeedKmh, float throttle, bool grounded, float dt);
    void reset() { *this = EngineRevs(); }
    float rpm() const { return rpm_; }
    int gear() const { return gear_; }
    float pitch() const { return 0.55f + rpm_ / kRedline * 1.6f; }
    float timbre() const;

private:
    float rpm_ = kIdle;
    float load_ = 0;
    int gear_ = 1;
};

}  // namespace kits
