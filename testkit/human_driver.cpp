// The human-like driver: what it sees (a fan of looks along the ground ahead, the arrow, the
// bay), what it decides a few times a second, and the keys it presses a reaction time later.
// Depends on human_driver.h, engine/core, engine/input, engine/physics, engine/time, engine/ui,
// game/play (game_manager.h, parking_controller.h, autopilot.h), kits (car and bike controllers).
#include "testkit/human_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/time/time.h"
#include "engine/ui/ui.h"
#include "game/play/autopilot.h"
#include "game/play/fall_handler.h"
#include "game/play/game_manager.h"
#include "game/play/parking_controller.h"
#include "kits/motorbike/bike_controller.h"
#include "kits/vehicle/car_controller.h"

namespace testkit {

using engine::Vec3;

namespace {

constexpr float kDeg = engine::RadToDeg;
constexpr const char* kKeys[] = {"up", "down", "left", "right", "space"};

Vec3 turned(Vec3 flat, float degrees) {
    float a = degrees / kDeg, c = std::cos(a), s = std::sin(a);
    // Right positive: turning the forward (0,0,1) by +90 gives the right (1,0,0).
    return {flat.x * c + flat.z * s, 0, flat.z * c - flat.x * s};
}

bool isObstacle(const engine::RaycastHit& h) {
    engine::Collider* c = h.collider.get();
    if (!c || !c->gameObject()) return false;
    const std::string& tag = c->gameObject()->tag;
    return tag == "Obstacle" || tag == "Wheel";
}

float speedOf(engine::GameObject* player, bool& bike) {
    bike = false;
    if (auto* car = player->getComponentInChildren<kits::CarController>()) return car->speed;
    if (auto* b = player->getComponentInChildren<kits::BikeController>()) {
        bike = true;
        return b->speed;
    }
    return 0;
}

// Sits on the vehicle's body and tells the driver what it touched.
class Witness : public engine::Behaviour {
public:
    HumanDriver* driver = nullptr;
    void OnCollisionEnter(engine::Collision& c) override {
        if (driver && c.gameObject) driver->touched(describe(*c.gameObject), c.gameObject->transform.position(), c.relativeVelocity.length(), false);
    }
    void OnTriggerEnter(engine::Collider& other) override {
        if (driver && other.gameObject()) driver->touched(describe(*other.gameObject()), other.transform().position(), 0, true);
    }

private:
    static std::string describe(engine::GameObject& g) {
        if (g.getComponent<game::fallHandler>()) return "fall zone";
        return g.tag.empty() || g.tag == "Untagged" ? g.name : g.name + " (" + g.tag + ")";
    }
};

std::string format(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

}  // namespace

HumanDriver::HumanDriver(unsigned seed, float startDelay) : rng_(seed), startDelay_(startDelay) {}

HumanDriver::~HumanDriver() = default;

void HumanDriver::attach(engine::Engine& e) {
    e.addHook(engine::Phase::Input, "human driver", [this] { frame(); });
}

void HumanDriver::watchPlayer() {
    game::GameManager* gm = game::GameManager::instance.get();
    engine::GameObject* player = gm ? gm->player.get() : nullptr;
    if (!player || player == watched_) return;
    watched_ = player;
    auto* rb = player->getComponentInChildren<engine::Rigidbody>();
    engine::GameObject* body = rb && rb->gameObject() ? rb->gameObject() : player;
    body->addComponent<Witness>()->driver = this;
    if (auto* b = player->getComponentInChildren<kits::BikeController>())
        b->onCrashed.push_back([this](kits::BikeController& bc) {
            bikeDownAt_ = engine::Time::timeAsDouble();
            bikeLean_ = bc.lean;
            bikePitch_ = bc.pitch;
        });
}

void HumanDriver::touched(const std::string& what, const Vec3& otherAt, float relativeSpeed, bool trigger) {
    const double now = engine::Time::timeAsDouble();
    if (what == "fall zone") {
        if (fellAt_ < 0) fellAt_ = now;
        return;
    }
    const bool tagged = what.ends_with("(Obstacle)") || what.ends_with("(Wheel)");
    if (trigger && !tagged) return;
    if (!tagged && relativeSpeed < 6) return;
    Contact& c = tagged ? lastTagged_ : lastKnock_;
    game::GameManager* gm = game::GameManager::instance.get();
    if (!gm || !gm->player) return;
    c.at = now;
    c.what = what;
    c.otherAt = otherAt;
    c.selfAt = gm->player->transform.position();
    c.selfForward = gm->player->transform.forward();
    bool bike = false;
    c.speed = speedOf(gm->player.get(), bike);
    if (!tagged) c.speed = relativeSpeed * 3.6f;
}

// What ended the ride, from the contacts seen last.
void HumanDriver::tellEnding() {
    game::GameManager* gm = game::GameManager::instance.get();
    const double now = engine::Time::timeAsDouble();
    auto recent = [&](double at, double within) { return at >= 0 && now - at <= within; };
    auto side = [](const Contact& c) {
        Vec3 flat = Vec3{c.selfForward.x, 0, c.selfForward.z}.normalized();
        float off = dot(c.otherAt - c.selfAt, turned(flat, 90));
        return format("%.1f m %s of the vehicle's middle", std::fabs(off), off > 0 ? "right" : "left");
    };
    // The fall zone switches itself off on the first touch, sometimes before the witness hears of it.
    const bool low = gm && gm->player && gm->player->transform.position().y < -1.5f;
    if (fellAt_ >= 0 || (low && !recent(lastTagged_.at, 1.6))) {
        ending_ = "fell off the road";
    } else if (recent(lastTagged_.at, 1.6)) {
        ending_ = format("hit %s at %.0f km/h, %s", lastTagged_.what.c_str(), lastTagged_.speed, side(lastTagged_).c_str());
    } else if (bikeDownAt_ >= 0) {
        ending_ = format("the bike went down (lean %.0f, pitch %.0f degrees)", bikeLean_, bikePitch_);
        if (lastKnock_.at >= 0 && std::fabs(lastKnock_.at - bikeDownAt_) < 0.5)
            ending_ += format(" on a knock against %s at %.0f km/h", lastKnock_.what.c_str(), lastKnock_.speed);
    } else if (recent(lastKnock_.at, 1.6)) {
        ending_ = format("crashed into %s at %.0f km/h", lastKnock_.what.c_str(), lastKnock_.speed);
    } else if (gm && gm->isCrashed) {
        ending_ = "crashed, nothing seen touched";
    } else if (gm && gm->levelTime - static_cast<float>(now - gm->_startTime) <= 0.5f) {
        ending_ = "the time ran out";
    } else {
        ending_ = "another page came up";
    }
}

void HumanDriver::note(const View& v, float want, float speed) {
    game::GameManager* gm = game::GameManager::instance.get();
    if (!keepTrace || !gm || !gm->player) return;
    const Vec3 p = gm->player->transform.position();
    const Vec3 f = gm->player->transform.forward();
    std::string keys;
    for (const std::string& k : held_) keys += (keys.empty() ? "" : "+") + k;
    trace_.push_back(format("t=%6.2f at (%7.1f %5.1f %7.1f) heading %4.0f speed %3.0f/%2.0f | aim %5.1f clear %2.0f ahead %2.0f "
                            "obstacles %zu arrow %2d%s | keys %s",
                            engine::Time::timeAsDouble() - gm->_startTime, p.x, p.y, p.z, std::atan2(f.x, f.z) * kDeg, speed, want,
                            v.aim, v.clear, v.ahead, obstacles_.size(), arrow(), v.bay ? " bay" : "", keys.empty() ? "-" : keys.c_str()));
}

void HumanDriver::setKey(const char* key, bool down) {
    auto it = std::find(held_.begin(), held_.end(), key);
    const bool isDown = it != held_.end();
    if (down == isDown) return;
    if (down) {
        held_.emplace_back(key);
        engine::Input::queueKeyDown(key);
    } else {
        held_.erase(it);
        engine::Input::queueKeyUp(key);
    }
}

void HumanDriver::remember(const engine::GameObject& g) const {
    const Vec3 at = g.transform.position();
    for (Seen& o : obstacles_)
        if (o.id == &g) {
            o.at = at;
            // A block that drives off the road is watched, never passed by a plan.
            if ((at - o.firstAt).sqrLength() > 0.09f) o.moving = true;
            return;
        }
    Seen o;
    o.id = &g;
    o.at = o.firstAt = at;
    const Vec3 f = g.transform.forward();
    o.road = Vec3{f.x, 0, f.z}.normalized();
    o.firstSeen = engine::Time::timeAsDouble();
    obstacles_.push_back(o);
}

// Across the road at the obstacle: how far it reaches each side and where the road ends; it is
// passed in the middle of the wider gap.
void HumanDriver::plan(Seen& o, const Vec3& flat, const Vec3& pos, float halfWidth) const {
    game::GameManager* gm = game::GameManager::instance.get();
    engine::GameObject* player = gm ? gm->player.get() : nullptr;
    const Vec3 r = o.roadAlong(flat);
    const Vec3 s = turned(r, 90);
    float half[2] = {0, 0}, edge[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const float side = k == 0 ? -1.0f : 1.0f;
        bool inside = true;
        for (float x = 0.25f; x <= 10.0f; x += 0.25f) {
            const Vec3 p = o.at + s * (side * x);
            engine::RaycastHit hit;
            const bool any = engine::Physics::raycast({p.x, o.at.y + 4, p.z}, Vec3{0, -1, 0}, hit, 9, false, nullptr, player);
            const bool obstacle = any && isObstacle(hit);
            if (inside && obstacle) {
                half[k] = x;
                continue;
            }
            inside = false;
            if (!any || obstacle || hit.point.y > o.at.y || hit.point.y < o.at.y - 3.5f) break;
            edge[k] = x;
        }
    }
    const float room[2] = {edge[0] - half[0], edge[1] - half[1]};
    int k = room[1] > room[0] ? 1 : 0;
    // Alike: the side the vehicle is on already.
    if (std::fabs(room[1] - room[0]) < 0.5f) k = dot(pos - o.at, s) > 0 ? 1 : 0;
    const float side = k == 0 ? -1.0f : 1.0f;
    o.room = room[k];
    // The middle of the gap, but no nearer the far edge than it needs.
    o.passAt = side * (half[k] + std::min(room[k] / 2, halfWidth + 1.5f + std::max(0.0f, room[k] / 2 - halfWidth - 1.5f) * 0.5f));
    o.planned = true;
}

void HumanDriver::schedule(double at, const char* key, bool down) { pending_.push_back({at, key, down}); }

void HumanDriver::releaseAll() {
    pending_.clear();
    for (const char* k : kKeys) setKey(k, false);
}

// The arrow on the screen: -1 left, 1 right, 0 none shown.
int HumanDriver::arrow() const {
    game::GameManager* gm = game::GameManager::instance.get();
    engine::RawImage* img = gm ? gm->directionImage.get() : nullptr;
    if (!img || !img->isActiveAndEnabled() || !img->texture) return 0;
    for (std::size_t i = 0; i < gm->dImage.size() && i < 2; ++i)
        if (gm->dImage[i] == img->texture) return i == 0 ? -1 : 1;
    return 0;
}

// A fan of looks over the ground ahead: how far the road runs clear in each direction (ground
// under it, no sudden drop or wall, nothing standing on it), narrowed by its neighbours so the
// vehicle's width fits; the way on is the middle of the directions that see furthest.
HumanDriver::View HumanDriver::look(const Vec3& pos, const Vec3& flat, float speed) const {
    const float speed_ = std::fabs(speed) / 3.6f;
    View v;
    game::GameManager* gm = game::GameManager::instance.get();
    engine::GameObject* player = gm ? gm->player.get() : nullptr;
    constexpr int kDirs = 33;
    constexpr float kStepDeg = 3, kStep = 2;
    // Each direction is looked along three lines, a vehicle's width and a margin apart.
    float narrowed[kDirs], best = 0;
    for (int i = 0; i < kDirs; ++i) {
        const float deg = (i - kDirs / 2) * kStepDeg;
        const Vec3 dir = turned(flat, deg), beside = turned(flat, deg + 90);
        narrowed[i] = sight;
        for (float off : {0.0f, -1.6f, 1.6f}) {
            float ground = pos.y;
            float d = 3;
            for (; d <= narrowed[i]; d += kStep) {
                Vec3 p = pos + dir * d + beside * off;
                engine::RaycastHit hit;
                if (!engine::Physics::raycast({p.x, ground + 3, p.z}, Vec3{0, -1, 0}, hit, 8, false, nullptr, player)) break;
                if (isObstacle(hit)) {
                    remember(*hit.collider->gameObject());
                    break;
                }
                if (hit.point.y > ground + 0.9f || hit.point.y < ground - 2.5f) break;
                ground = hit.point.y;
            }
            narrowed[i] = std::min(narrowed[i], std::min(d, sight));
        }
        best = std::max(best, narrowed[i]);
    }
    v.ahead = narrowed[kDirs / 2];
    // Groups of directions that see nearly as far as the best; the arrow picks among several,
    // else the one nearest straight ahead.
    const int turn = arrow();
    float bestScore = -1e9f;
    for (int i = 0; i < kDirs;) {
        if (narrowed[i] < best - 3) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < kDirs && narrowed[j + 1] >= best - 3) ++j;
        float mid = ((i + j) / 2.0f - kDirs / 2) * kStepDeg;
        // A wider way round scores; the arrow (it stays up after its corner) only between long ways.
        float score = -std::fabs(mid) + 3.0f * static_cast<float>(j - i) +
                      (turn != 0 && best >= 30 && mid * static_cast<float>(turn) > 0 ? 15.0f : 0.0f);
        if (score > bestScore) {
            bestScore = score;
            v.aim = mid;
            v.clear = best;
        }
        i = j + 1;
    }
    // Where the road's middle is a little way along that direction: across the road at one and at
    // two seconds ahead (at least 10 m), the free stretch nearest the line of the look, and its
    // middle. Near a corner this keeps to the middle of the new road rather than its inside edge.
    const Vec3 dir = turned(flat, v.aim), across = turned(flat, v.aim + 90);
    float sum = 0;
    int seen = 0;
    // Something seen ahead with no way past it chosen yet (just seen, or moving): the free stretch
    // where it stands.
    float nearest = 1e9f;
    for (const Seen& o : obstacles_) {
        if (o.planned) continue;
        float along = dot(o.at - pos, flat);
        if (along > -2 && along < 30) nearest = std::min(nearest, std::max(4.0f, along));
    }
    const bool passing = nearest < 1e9f;
    std::vector<float> lines = {std::max(10.0f, speed_ * 1.0f), std::max(16.0f, speed_ * 1.8f)};
    if (passing) lines = {nearest};
    for (float ahead : lines) {
        if (!passing && ahead > v.clear) continue;
        const Vec3 c = pos + (passing ? flat : dir) * ahead;
        constexpr int kSide = 16;
        constexpr float kGap = 0.75f;
        bool free[2 * kSide + 1];
        for (int k = -kSide; k <= kSide; ++k) {
            Vec3 p = c + across * (k * kGap);
            engine::RaycastHit hit;
            free[k + kSide] = engine::Physics::raycast({p.x, pos.y + 4, p.z}, Vec3{0, -1, 0}, hit, 9, false, nullptr, player) &&
                              !isObstacle(hit) && hit.point.y > pos.y - 2.5f;
        }
        int bestLo = 0, bestHi = -1;
        float bestDist = 1e9f;
        for (int i = 0; i <= 2 * kSide;) {
            if (!free[i]) {
                ++i;
                continue;
            }
            int j = i;
            while (j < 2 * kSide && free[j + 1]) ++j;
            float lo = (i - kSide) * kGap, hi = (j - kSide) * kGap;
            float dist = lo > 0 ? lo : (hi < 0 ? -hi : 0.0f);
            if (dist < bestDist - 0.01f || (dist < bestDist + 0.01f && hi - lo > (bestHi - bestLo) * kGap)) {
                bestDist = dist;
                bestLo = i;
                bestHi = j;
            }
            i = j + 1;
        }
        if (bestHi < bestLo) continue;
        const Vec3 mid = c + across * (((bestLo + bestHi) / 2.0f - kSide) * kGap);
        const Vec3 to = mid - pos;
        float a = std::atan2(dot(to, turned(flat, 90)), dot(to, flat)) * kDeg;
        sum += a;
        ++seen;
    }
    if (seen > 0) {
        // Never through something: the clear direction nearest to that middle.
        const float want = sum / static_cast<float>(seen);
        const float enough = std::min(best, 20.0f) - 1.0f;
        float off = 1e9f;
        for (int i = 0; i < kDirs; ++i) {
            const float deg = (i - kDirs / 2) * kStepDeg;
            if (narrowed[i] >= enough && std::fabs(deg - want) < off) off = std::fabs(deg - want), v.aim = deg;
        }
        if (std::fabs(v.aim - want) < kStepDeg) v.aim = want;
    }
    // The bay, once it is in front within sight.
    if (engine::Engine* e = engine::Engine::current())
        for (game::ParkingController* pc : e->findObjectsOfType<game::ParkingController>()) {
            if (pc->message != "Middle" || !pc->gameObject()->activeInHierarchy()) continue;
            Vec3 at = pc->transform().position();
            Vec3 to{at.x - pos.x, 0, at.z - pos.z};
            float dist = to.length();
            if (dist > sight || (dist > 2 && dot(to, flat) < dist * 0.7f)) continue;
            v.bay = true;
            // In line with the bay first: a point on its axis, halfway from here to its middle.
            Vec3 axis = pc->transform().forward();
            axis = Vec3{axis.x, 0, axis.z}.normalized();
            float along = dot(pos - at, axis);
            v.bayAt = along < -2 ? at + axis * (along * 0.5f) : at;
            v.bayMiddle = at;
        }
    return v;
}

void HumanDriver::decide(double now) {
    game::GameManager* gm = game::GameManager::instance.get();
    engine::GameObject* player = gm->player.get();
    ++decisions_;
    const double at = now + reactionDelay;
    engine::Transform& t = player->transform;
    Vec3 pos = t.position();
    Vec3 f = t.forward();
    Vec3 flat = Vec3{f.x, 0, f.z}.normalized();
    if (flat.sqrLength() < 1e-6f) return;
    bool bike = false;
    const float speed = speedOf(player, bike);

    // Level 1 starts with the lever in park: a click on D first.
    const std::string lever = game::Autopilot::leverPoint();
    if (!leverSet_) {
        if (lever == "P") {
            game::Autopilot::pressLever("OnDrive");
            return;
        }
        leverSet_ = true;
    }

    // Obstacles passed (or far off) are forgotten.
    std::erase_if(obstacles_, [&](const Seen& o) { float a = dot(o.at - pos, flat); return a < -4 || a > 60; });
    View v = look(pos, flat, speed);
    float aim = v.aim;
    // A way past each obstacle that stands still, chosen once it has been in view a moment, and held
    // from well before it until the vehicle is past.
    const float halfWidth = bike ? 0.5f : 1.0f;
    const Seen* pass = nullptr;
    float passAhead = 1e9f;
    for (Seen& o : obstacles_) {
        if (!o.planned && !o.moving && now - o.firstSeen > 0.4) plan(o, flat, pos, halfWidth);
        if (!o.planned || o.moving) continue;
        const Vec3 r = o.roadAlong(flat);
        const float ahead = dot(o.at - pos, r);
        if (ahead > -3.5f && ahead < 32 && ahead < passAhead) pass = &o, passAhead = ahead;
    }
    if (pass) {
        const Vec3 r = pass->roadAlong(flat);
        const float lookAhead = std::clamp(std::fabs(speed) / 3.6f * 0.9f, 7.0f, 14.0f);
        const Vec3 target = pass->at + turned(r, 90) * pass->passAt + r * (lookAhead - passAhead);
        engine::RaycastHit hit;
        // Only along road it can see (not across the inside of a corner before it).
        if (engine::Physics::raycast({target.x, pos.y + 4, target.z}, Vec3{0, -1, 0}, hit, 9, false, nullptr, player) &&
            !isObstacle(hit) && hit.point.y > pos.y - 2.5f) {
            const Vec3 to = target - pos;
            aim = std::atan2(dot(to, turned(flat, 90)), dot(to, flat)) * kDeg;
            v.aim = aim;
        } else {
            pass = nullptr;
        }
    }
    float want = bike ? 38.0f : 42.0f;
    // Slower where the road ahead is short or bends away.
    want = std::min(want, 10.0f + 1.2f * std::min(v.clear, 1.5f * v.ahead));
    if (!obstacles_.empty()) want = std::min(want, pass && pass->room < 2 * halfWidth + 1.5f ? 20.0f : 26.0f);
    want *= 1.0f - std::min(0.4f, std::max(0.0f, std::fabs(aim) - 10.0f) / 50.0f);
    note(v, want, speed);

    // The bay: aim at its middle, come in slowly, stop there and shift to park.
    bool parking = false;
    if (v.bay) {
        Vec3 local = t.inverseTransformDirection(v.bayAt - pos);
        Vec3 toMiddle = t.inverseTransformDirection(v.bayMiddle - pos);
        float dist = std::hypot(toMiddle.x, toMiddle.z);
        parking = dist < 30;
        if (parking) {
            aim = std::atan2(local.x, local.z) * kDeg;
            // Slower and slower (a bike creeps the last metres: its middle must stop within a few
            // tenths of the bay's).
            want = std::min(want, bike && dist < 3 ? 3.0f : 2.0f + dist * (bike ? 0.8f : 1.2f));
            if (toMiddle.z < (bike ? 0.25f : 0.4f)) want = 0;
            // Past the middle: back up a little and come again.
            if (toMiddle.z < (bike ? -0.5f : -1.0f) && lever != "P" && std::fabs(speed) < 1.0f) backUntil_ = now + 0.6;
        }
    }
    // Backing off: from something it stands against, or out of the bay for another go.
    if (backUntil_ > now) {
        schedule(at, "up", false);
        schedule(at, "space", false);
        schedule(at, "down", true);
        schedule(at, aim > 0 ? "right" : "left", false);
        schedule(at, aim > 0 ? "left" : "right", !parking);
        return;
    }
    if (parking && want == 0) {
        for (const char* k : {"up", "left", "right"}) schedule(at, k, false);
        // Brake in taps: held on at a standstill it would back up.
        schedule(at, "down", speed > 1.0f);
        schedule(at + 0.1, "down", false);
        schedule(at, "space", !bike);
        const bool counting = gm->parkingImage && gm->parkingImage->gameObject()->activeInHierarchy();
        if (std::fabs(speed) < 0.5f) {
            if (stillSince_ < 0) stillSince_ = now;
        } else {
            stillSince_ = -1;
        }
        if (lever != "P" && stillSince_ >= 0 && now - stillSince_ > 0.4) {
            game::Autopilot::pressLever("OnParkPadal");
            shiftedAt_ = now;
        } else if (lever == "P" && !counting && shiftedAt_ >= 0 && now - shiftedAt_ > 1.5) {
            // No count on the screen: not in the bay. Into drive, back up and come again.
            game::Autopilot::pressLever("OnDrive");
            backUntil_ = now + 1.5;
            shiftedAt_ = -1;
        }
        return;
    }
    stillSince_ = -1;

    // Standing against something with the gas down: back off a moment, then go again.
    const bool gasDown = std::find(held_.begin(), held_.end(), "up") != held_.end();
    if (gasDown && std::fabs(speed) < 1.0f) {
        if (stuckSince_ < 0) stuckSince_ = now;
        if (now - stuckSince_ > 2.5) {
            backUntil_ = now + 1.2;
            stuckSince_ = -1;
        }
    } else {
        stuckSince_ = -1;
    }

    // Pedals: gas until the speed it trusts, brake only for real excess.
    const bool gas = speed < want - 1.0f || (gasDown && speed < want + 1.0f);
    const bool brake = !gas && speed > want + 10.0f;
    schedule(at, "up", gas);
    // Creeping: the gas only in taps.
    if (gas && want < 6) schedule(at + 0.08, "up", false);
    schedule(at, "down", brake);
    schedule(at, "space", false);

    // Steering by taps and holds; the view swinging round is seen too and steered against before
    // the aim gets there.
    const float yaw = std::atan2(flat.x, flat.z) * kDeg;
    float swing = 0;
    if (lastLook_ >= 0 && now > lastLook_) swing = std::remainder(yaw - lastYaw_, 360.0f) / static_cast<float>(now - lastLook_);
    lastYaw_ = yaw;
    lastLook_ = now;
    const float period = 1.0f / decisionsPerSecond;
    // Where the heading will be once what it does now takes hold (the reaction and the wheel coming
    // round; a bike leans into a turn first), and the turn that brings it onto the aim in under a
    // second. How quickly the vehicle turns on full lock it knows by feel: quicker at town speeds,
    // held back by grip at speed. A tap of d seconds gives about 2.5 d^2 / period of the lock on
    // average (the key's steering comes in over 0.3 s and goes in 0.15 s); more than that is held.
    const float ms = std::max(3.0f, std::fabs(speed) / 3.6f);
    const float fullLockRate = (bike ? std::min(ms / 1.4f * 0.5f, 8.2f / ms) : std::min(ms / 2.6f * 0.7f, 9.0f / ms)) * kDeg;
    const float lag = bike ? 0.45f : 0.35f, settle = 0.8f;
    const float amount = (aim - swing * lag) / settle / fullLockRate;
    const float a = std::fabs(amount);
    // Seconds of the steering key down from this look on; a look's time: held.
    const float press = a < 0.04f ? 0 : (a >= 0.45f ? period : std::clamp(std::sqrt(a * period / 2.5f), 0.05f, period));
    const char* toward = amount > 0 ? "right" : "left";
    const char* away = toward[0] == 'r' ? "left" : "right";
    schedule(at, away, false);
    schedule(at, toward, press > 0);
    if (press > 0 && press < period) schedule(at + press, toward, false);
}

void HumanDriver::frame() {
    game::GameManager* gm = game::GameManager::instance.get();
    if (!gm || !outcome_.empty()) return;
    if (gm->isPageThere) {
        outcome_ = gm->LevelCompletedPanel && gm->LevelCompletedPanel->activeInHierarchy() ? "finished" : "failed";
    } else if (gm->isCrashed) {
        outcome_ = "failed";
    }
    if (outcome_ == "failed" && ending_.empty()) tellEnding();
    if (!outcome_.empty() || !gm->player || engine::Time::timeScale() <= 0) {
        releaseAll();
        return;
    }
    watchPlayer();
    const double now = engine::Time::timeAsDouble();
    // The keys decided a reaction time ago, in the order decided.
    std::stable_sort(pending_.begin(), pending_.end(), [](const KeyChange& a, const KeyChange& b) { return a.due < b.due; });
    std::size_t n = 0;
    for (; n < pending_.size() && pending_[n].due <= now; ++n) setKey(pending_[n].key, pending_[n].down);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(n));
    if (gm->stopTimer || now < gm->_startTime + startDelay_ || now < nextDecision_) return;
    // Never more often than its rate; now and then a little later.
    std::uniform_real_distribution<float> late(0.0f, 0.04f);
    nextDecision_ = now + 1.0 / decisionsPerSecond + late(rng_);
    decide(now);
}

}  // namespace testkit
