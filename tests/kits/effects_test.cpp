// The effects kit: the gearbox the engine sound follows, the capped and replayable particle pool,
// the switch that stops drawing but not counting, and the ride watch on real vehicles (slides
// leave marks, boost a flame, a bike's crash sparks) without changing how they move, and a flame
// that streams out behind the exhaust, longer the faster the ride.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kit_fixtures.h"
#include "kits/effects/particles.h"
#include "kits/effects/ride_effects.h"

namespace effects_test {

using kits::EngineRevs;
using kits::Effects;

// Accelerating from rest to top speed and back: gears go up one at a time, the pitch rises inside
// each gear and drops at each shift up, and shifts down come at lower speeds than shifts up.
TEST(EngineRevsTest, GearsAndPitchFollowSpeed) {
    EngineRevs r;
    const float top = 140, dt = 1.0f / 60;
    std::vector<float> upAt, downAt;
    float lastPitch = r.pitch();
    int drops = 0;
    for (float v = 0; v <= top; v += 0.25f) {
        int g = r.gear();
        for (int i = 0; i < 6; ++i) r.update(v, top, 1, true, dt);
        if (r.gear() != g) {
            EXPECT_EQ(r.gear(), g + 1) << "at " << v;
            upAt.push_back(v);
            for (int i = 0; i < 60; ++i) r.update(v, top, 1, true, dt);
            if (r.pitch() < lastPitch) ++drops;
        } else {
            EXPECT_GE(r.pitch(), lastPitch - 1e-4f) << "at " << v << " in gear " << g;
        }
        lastPitch = r.pitch();
    }
    EXPECT_EQ(r.gear(), EngineRevs::kGears);
    EXPECT_EQ(upAt.size(), static_cast<std::size_t>(EngineRevs::kGears - 1));
    EXPECT_EQ(drops, EngineRevs::kGears - 1);
    EXPECT_GT(r.pitch(), 1.8f);
    for (float v = top; v >= 0; v -= 0.25f) {
        int g = r.gear();
        r.update(v, top, 0, true, dt);
        if (r.gear() != g) downAt.push_back(v);
    }
    ASSERT_EQ(downAt.size(), upAt.size());
    for (std::size_t i = 0; i < upAt.size(); ++i) EXPECT_LT(downAt[downAt.size() - 1 - i], upAt[i]);
    EXPECT_EQ(r.gear(), 1);
    // Off the ground the throttle revs it freely; idle and no load sound dull.
    for (int i = 0; i < 120; ++i) r.update(0, top, 0, true, dt);
    float idle = r.pitch(), dull = r.timbre();
    for (int i = 0; i < 120; ++i) r.update(0, top, 1, false, dt);
    EXPECT_GT(r.pitch(), idle + 0.8f);
    EXPECT_GT(r.timbre(), dull + 0.4f);
    r.update(NAN, NAN, NAN, true, dt);  // garbage in keeps a sane engine
    EXPECT_TRUE(std::isfinite(r.pitch()));
}

struct EffectsTest : ::testing::Test {
    engine::Engine e;
    void TearDown() override { Effects::enabled = true; }
};

TEST_F(EffectsTest, PoolIsCappedAndReplays) {
    auto snapshot = [] {
        Effects::reset();
        Effects::burst(kits::Burst::Crash, {1, 2, 3});
        Effects::update(0.1f);
        return Effects::pool().particles();
    };
    auto a = snapshot(), b = snapshot();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 100u);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].position, b[i].position);
    for (int i = 0; i < 60; ++i) Effects::burst(kits::Burst::Crash, {});
    EXPECT_EQ(Effects::pool().alive(), kits::ParticlePool::kCapacity);
    EXPECT_EQ(Effects::crashBursts, 61);
    for (int i = 0; i < kits::SkidMarks::kCapacity + 50; ++i) Effects::skid({});
    EXPECT_EQ(Effects::marks().count(), kits::SkidMarks::kCapacity);
    // Everything dies out on game time; a paused frame (no time) ages nothing.
    Effects::update(0);
    EXPECT_EQ(Effects::pool().alive(), kits::ParticlePool::kCapacity);
    for (int i = 0; i < 210; ++i) Effects::update(0.1f);
    EXPECT_EQ(Effects::alive, 0);
    EXPECT_EQ(kits::SkidMarks::fade(Effects::marks().segments()[0]), 0.0f);
    // Switched off: the events still count, nothing is spawned.
    Effects::enabled = false;
    Effects::burst(kits::Burst::Sparkle, {});
    Effects::dust({}, {}, 5, true);
    EXPECT_EQ(Effects::sparkles, 1);
    EXPECT_EQ(Effects::smokePuffs, 5);
    EXPECT_EQ(Effects::pool().alive(), 0);
}

// Boost from an exhaust moving along +z: a glowing flame streams out behind it, a metre and more
// long even standing, and a fast ride blows it out further.
TEST_F(EffectsTest, FlameStreamsBehindTheExhaustAndLengthensWithSpeed) {
    auto flameLength = [](float speed) {
        Effects::reset();
        engine::Vec3 nozzle{0, 0.5f, 0};
        const float dt = 1.0f / 60;
        for (int i = 0; i < 60; ++i) {
            Effects::flame(nozzle, {0, 0, -1}, {0, 0, speed}, 3);
            Effects::update(dt);
            nozzle.z += speed * dt;
        }
        float longest = 0;
        for (const kits::Particle& p : Effects::pool().particles()) {
            EXPECT_TRUE(p.additive);
            EXPECT_LT(p.position.z, nozzle.z + 0.35f) << "nothing leaves the exhaust forwards";
            longest = std::max(longest, nozzle.z - p.position.z);
        }
        EXPECT_GT(Effects::pool().alive(), 30);
        return longest;
    };
    const float standing = flameLength(0), fast = flameLength(30);
    EXPECT_GT(standing, 1.0f);
    EXPECT_LT(standing, 3.0f);
    EXPECT_GT(fast, standing * 1.6f);
}

// A car driven in a handbrake turn with boost: marks, smoke and a flame; the same drive with the
// particles off moves the car exactly the same, so effects change nothing in play.
TEST(RideEffectsTest, SlidesAndBoostShowWithoutChangingTheRide) {
    auto drive = [](bool particles, int& marks, int& flames) {
        engine::Engine e;
        Effects::enabled = particles;
        kitstest::flatGround(e);
        kits::CarController* car = kitstest::makeCar(e, {0, 0.6f, 0});
        kitstest::runSeconds(e, 0.5);
        car->throttleInput = 1;
        car->boostInput = 2.5f;
        kitstest::runSeconds(e, 2.5);
        car->boostInput = 1;
        car->handbrakeInput = 1;
        car->steerInput = 1;
        kitstest::runSeconds(e, 1.5);
        marks = Effects::skidSegments;
        flames = Effects::flamePuffs;
        EXPECT_EQ(Effects::alive > 0, particles);
        return car->transform().position();
    };
    int marksOn = 0, flamesOn = 0, marksOff = 0, flamesOff = 0;
    engine::Vec3 on = drive(true, marksOn, flamesOn), off = drive(false, marksOff, flamesOff);
    Effects::enabled = true;
    EXPECT_GT(marksOn, 3);
    EXPECT_GT(flamesOn, 100);
    EXPECT_EQ(marksOn, marksOff);
    EXPECT_EQ(flamesOn, flamesOff);
    EXPECT_EQ(on, off);
}

TEST(RideEffectsTest, BikeCrashSparksOnce) {
    engine::Engine e;
    kitstest::flatGround(e);
    kits::BikeController* bike = kitstest::makeBike(e, {0, 0.6f, 0});
    kitstest::runSeconds(e, 0.6);
    EXPECT_EQ(Effects::sparkBursts, 0);
    bike->Crash();
    kitstest::runSeconds(e, 1.0);
    EXPECT_EQ(Effects::sparkBursts, 1);
}

}  // namespace effects_test
