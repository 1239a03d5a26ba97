// The ghost file form: what is recorded plays back exactly, a three-minute ride fits in 64 KB, and
// no damaged, cut or forged blob gets past decode() (or crashes it).
#include "game/play/ghost_recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using game::GhostInputs;
using game::GhostRecording;

namespace {

// A lively ride: driving along a winding road with bumps, a jump with a spin in the air, steering
// and throttle changes, a vehicle put down again (a cut) at 100 s; frames of 1/60 s.
GhostRecording ride(double seconds) {
    GhostRecording g;
    g.level = 7;
    g.vehicleClass = 1;
    g.vehicle = 4;
    g.score = 12345;
    double next = 0;
    engine::Vec3 p{3, 0.3f, -20};
    float heading = 0;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(-1, 1);
    bool cutDone = false;
    for (double t = 0; t <= seconds; t += 1.0 / 60) {
        const float speed = 18 + 8 * static_cast<float>(std::sin(t * 0.3));
        heading += static_cast<float>(std::sin(t * 0.7)) * 0.02f;
        p.x += std::sin(heading) * speed / 60;
        p.z += std::cos(heading) * speed / 60;
        const double air = std::fmod(t, 40.0);
        p.y = air > 20 && air < 22 ? 0.3f + static_cast<float>(8 * std::sin((air - 20) / 2 * 3.14159)) : 0.3f + 0.03f * noise(rng);
        engine::Quat q = engine::Quat::angleAxis(heading * 57.3f, {0, 1, 0});
        if (air > 20 && air < 22) q = q * engine::Quat::angleAxis(static_cast<float>((air - 20) * 180), {1, 0, 0});
        bool cut = false;
        if (!cutDone && t >= 100) {
            p = {0, 5.3f, 67};
            cut = cutDone = true;
        }
        GhostInputs in{std::sin(static_cast<float>(t)) > 0.5f ? 0.8f : 0.0f, t > 1 ? 1.0f : 0.0f, air > 19 && air < 20 ? 1.0f : 0.0f,
                       0, 1};
        if (t + 1e-9 >= next || cut) {
            g.add(t, p, q, in, cut);
            while (next <= t + 1e-9) next += GhostRecording::sampleInterval;
        }
    }
    return g;
}

void expectSame(const GhostRecording& a, const GhostRecording& b) {
    ASSERT_EQ(a.sampleCount(), b.sampleCount());
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.vehicleClass, b.vehicleClass);
    EXPECT_EQ(a.vehicle, b.vehicle);
    EXPECT_EQ(a.score, b.score);
    for (std::size_t i = 0; i < a.sampleCount(); ++i) {
        const auto& x = a.samples()[i];
        const auto& y = b.samples()[i];
        ASSERT_EQ(x.ms, y.ms) << i;
        ASSERT_EQ(x.cut, y.cut) << i;
        for (int k = 0; k < 3; ++k) ASSERT_EQ(x.pos[k], y.pos[k]) << i;
        for (int k = 0; k < 4; ++k) ASSERT_EQ(x.rot[k], y.rot[k]) << i;
        for (int k = 0; k < 5; ++k) ASSERT_EQ(x.in[k], y.in[k]) << i;
    }
}

TEST(GhostRecording, ThreeMinutesFitIn64KBAndPlayBackExactly) {
    const GhostRecording g = ride(180);
    EXPECT_NEAR(g.sampleCount(), 180 * 30, 3);
    const std::string bytes = g.encode();
    std::printf("three-minute ride: %zu samples, %zu bytes\n", g.sampleCount(), bytes.size());
    EXPECT_LT(bytes.size(), 64u * 1024);
    std::string why;
    auto back = GhostRecording::decode(bytes, why);
    ASSERT_TRUE(back) << why;
    expectSame(g, *back);
    EXPECT_EQ(back->encode(), bytes);

    // Between samples the pose is blended; the last sample is where the ride ends; across the cut
    // the wreck holds until the new vehicle is down, never a blend between the two places.
    const auto& s = g.samples();
    const auto a = g.poseOf(s[10]), b = g.poseOf(s[11]);
    const double mid = (s[10].ms + s[11].ms) / 2000.0;
    EXPECT_NEAR(g.at(mid).position.z, (a.position.z + b.position.z) / 2, 1e-3);
    EXPECT_NEAR(g.at(1e6).position.x, g.poseOf(s.back()).position.x, 1e-6);
    EXPECT_NEAR(g.duration(), 180, 1.0 / 30);
    std::size_t cut = 1;
    while (!s[cut].cut) ++cut;
    const double before = s[cut].ms / 1000.0 - 0.001;
    EXPECT_EQ(g.at(before).position.z, g.poseOf(s[cut - 1]).position.z);
    EXPECT_NEAR(g.at(s[cut].ms / 1000.0).position.y, 5.3, 1e-3);
    // Quantised to 2 mm, and a unit rotation.
    EXPECT_NEAR(b.position.x, s[11].pos[0] / 500.0, 1e-6);
    const auto r = b.rotation;
    EXPECT_NEAR(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w, 1, 1e-5);
}

// Damage of every kind: each is refused with a reason, never read as a ride.
TEST(GhostRecording, DamagedBlobsAreRefused) {
    const std::string good = ride(20).encode();
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"magic only", "ZVGR"},
        {"other file", "SQLite format 3" + std::string(200, '\0')},
        {"newer version", [&] { std::string b = good; b[4] = 9; return b; }()},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"last byte gone", good.substr(0, good.size() - 1)},
        {"a byte more", good + "x"},
    };
    // Single flipped bits all through the blob.
    for (std::size_t at = 0; at < good.size(); at += 37) {
        std::string b = good;
        b[at] = static_cast<char>(b[at] ^ (1 << (at % 8)));
        cases.push_back({"flipped bit", b});
    }
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(GhostRecording::decode(c.bytes, why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

// Forged blobs with a right checksum: the body itself is checked, and what passes is a sound ride
// that encodes back to the same bytes.
TEST(GhostRecording, ForgedBodiesWithARightChecksumAreCheckedThrough) {
    const std::string good = ride(10).encode();
    const std::string body = good.substr(0, good.size() - 4);
    auto seal = [](std::string b) {
        const std::uint32_t c = game::crc32(b);
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((c >> (8 * i)) & 0xff));
        return b;
    };
    std::mt19937 rng(11);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string b = body;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = 5 + rng() % (b.size() - 5);
            switch (rng() % 3) {
                case 0: b[at] = static_cast<char>(rng()); break;
                case 1: b.erase(at, 1 + rng() % 8); break;
                default: b.insert(at, 1 + rng() % 4, static_cast<char>(rng())); break;
            }
        }
        std::string why;
        auto g = GhostRecording::decode(seal(b), why);
        if (!g) continue;
        ++accepted;
        ASSERT_GT(g->sampleCount(), 0u);
        for (std::size_t i = 1; i < g->sampleCount(); ++i) ASSERT_GE(g->samples()[i].ms, g->samples()[i - 1].ms);
        auto again = GhostRecording::decode(g->encode(), why);
        ASSERT_TRUE(again) << why;
        expectSame(*g, *again);
    }
    // Most edits break the stream; some (an input byte, a small delta) leave a ride that is still sound.
    EXPECT_LT(accepted, 3000);
    // A sample count the bytes cannot hold is refused before anything is made of it.
    std::string huge = body.substr(0, 5);
    for (int i = 0; i < 4; ++i) huge.push_back(1);
    huge += "\xff\xff\xff\x7f";
    std::string why;
    EXPECT_FALSE(GhostRecording::decode(seal(huge), why));
    EXPECT_NE(why.find("sample count"), std::string::npos) << why;
}

}  // namespace
