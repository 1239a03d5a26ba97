// A human-like driver beside the autopilot, to measure how the riding feels to a new player. It
// has what a player at a keyboard has and no more:
//   - digital keys only (up, down, left, right, space), held or tapped;
//   - it decides at most `decisionsPerSecond` times a second, and what it decides reaches the keys
//     `reactionDelay` seconds later;
//   - it sees the road from the vehicle as the screen shows it (ground and obstacles ahead, up to
//     `sight` metres, within the view), the direction arrow of the screen, the parking bay once in
//     view and the gear lever; it never reads the level's route.
// It does nothing clever: no air control, no line through a corner, a steady speed it trusts; past
// an obstacle it takes the wider gap, chosen once it has seen it and held until it is by.
// attach() hooks it into an engine's frame (after input); the ride ends with the level-complete
// page ("finished"), or another page or a crash ("failed", with ending() telling what it was).
// Depends on engine/core, engine/input, engine/physics (ray casts), engine/time, game/play
// (GameManager, ParkingController, Autopilot's lever access), the vehicle and motorbike kits.
#pragma once
#include <random>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Engine;
class GameObject;
}

namespace testkit {

class HumanDriver {
public:
    static constexpr float reactionDelay = 0.15f;
    static constexpr float decisionsPerSecond = 6;
    static constexpr float sight = 45;

    // `startDelay`: seconds after the level's run starts before the first press; `seed` varies the
    // moments it looks at the screen.
    HumanDriver(unsigned seed, float startDelay);
    HumanDriver(const HumanDriver&) = delete;
    HumanDriver& operator=(const HumanDriver&) = delete;
    ~HumanDriver();

    // Runs frame() in the engine's input phase from now on; the driver must outlive the engine.
    void attach(engine::Engine& e);
    void frame();

    // "", "finished", "failed" (a time-out, a fall or a crash).
    const std::string& outcome() const { return outcome_; }
    // What ended a failed ride, as a player would tell it ("hit Obstacle_3 (Obstacle) at 31 km/h,
    // 0.4 m left of its middle", "fell off the road", "the time ran out", ...).
    const std::string& ending() const { return ending_; }
    int decisions() const { return decisions_; }
    // One line per decision (time, place, speed, what it saw, the keys down) when asked for with
    // `keepTrace`; the test prints the lines of a failed ride.
    bool keepTrace = false;
    const std::vector<std::string>& trace() const { return trace_; }

    // What the vehicle touched, told by a witness on its body.
    void touched(const std::string& what, const engine::Vec3& otherAt, float relativeSpeed, bool trigger);

private:
    struct KeyChange {
        double due;
        const char* key;
        bool down;
    };
    struct View {
        float aim = 0;       // degrees off the heading where the road runs on (right positive)
        float clear = 0;     // metres of road clear that way
        float ahead = 0;     // metres clear straight ahead
        bool bay = false;    // a parking bay in view
        engine::Vec3 bayAt{};      // where to head for it
        engine::Vec3 bayMiddle{};
    };

    View look(const engine::Vec3& pos, const engine::Vec3& flatForward, float speed) const;
    void decide(double now);
    void schedule(double at, const char* key, bool down);
    // An obstacle seen on the road, and the way past it once chosen.
    struct Seen {
        const engine::GameObject* id = nullptr;
        engine::Vec3 at{}, firstAt{};
        engine::Vec3 road{};  // the way the road runs there: the block's faces show it
        // That way, pointed as the vehicle heads.
        engine::Vec3 roadAlong(const engine::Vec3& flat) const { return dot(road, flat) < 0 ? -road : road; }
        double firstSeen = 0;
        bool moving = false;
        bool planned = false;
        float passAt = 0;  // metres across (right positive) from its middle where it is passed
        float room = 0;    // free metres on that side
    };
    void remember(const engine::GameObject& obstacle) const;
    void plan(Seen& o, const engine::Vec3& flat, const engine::Vec3& pos, float halfWidth) const;
    void setKey(const char* key, bool down);
    void releaseAll();
    int arrow() const;
    void watchPlayer();
    void tellEnding();
    void note(const View& v, float want, float speed);

    std::mt19937 rng_;
    float startDelay_;
    double nextDecision_ = 0;
    std::vector<KeyChange> pending_;
    std::vector<std::string> held_;
    mutable std::vector<Seen> obstacles_;  // seen ahead and not yet passed
    std::string outcome_;
    std::string ending_;
    int decisions_ = 0;
    std::vector<std::string> trace_;
    // The last contacts worth telling: a tagged thing, a hard knock, a fall zone; the bike going down.
    struct Contact {
        double at = -1;
        std::string what;
        engine::Vec3 otherAt{};
        engine::Vec3 selfAt{}, selfForward{};
        float speed = 0;
    };
    Contact lastTagged_, lastKnock_;
    double fellAt_ = -1;
    double bikeDownAt_ = -1;
    float bikeLean_ = 0, bikePitch_ = 0;
    const void* watched_ = nullptr;
    // Getting loose when it stands against something with the gas down.
    double stuckSince_ = -1;
    double backUntil_ = -1;
    // Parking: when it came to a stop in the bay, and when it shifted.
    double stillSince_ = -1;
    double shiftedAt_ = -1;
    bool leverSet_ = false;
    // The heading at the last look, to see the view swing.
    float lastYaw_ = 0;
    double lastLook_ = -1;
};

}  // namespace testkit
