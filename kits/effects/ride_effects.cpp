// The ride watch (see ride_effects.h): one engine hook after LateUpdate, so it sees the wheels
// where the packages put them this frame, and the particles' own step on game time.
#include "kits/effects/ride_effects.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/settings.h"
#include "kits/effects/particles.h"
#include "kits/motorbike/bike_controller.h"
#include "kits/vehicle/car_controller.h"

namespace kits {

using engine::AudioSource;
using engine::GameObject;
using engine::Ref;
using engine::Vec3;

// ---- revs ------------------------------------------------------------------------------------

namespace {
// Top of each gear as a share of the vehicle's top speed.
constexpr float kGearTop[EngineRevs::kGears] = {0.2f, 0.38f, 0.56f, 0.76f, 1.0f};

float approach(float from, float to, float up, float down, float dt) {
    return to > from ? std::min(to, from + up * dt) : std::max(to, from - down * dt);
}
}  // namespace

void EngineRevs::update(float speedKmh, float topSpeedKmh, float throttle, bool grounded, float dt) {
    if (!(dt > 0)) return;
    float top = std::isfinite(topSpeedKmh) ? std::max(topSpeedKmh, 20.0f) : 120.0f;
    float v = std::isfinite(speedKmh) ? std::fabs(speedKmh) : 0.0f;
    throttle = engine::clamp01(std::isfinite(throttle) ? throttle : 0.0f);
    if (gear_ < kGears && v > kGearTop[gear_ - 1] * top * 0.96f) ++gear_;
    while (gear_ > 1 && v < kGearTop[gear_ - 2] * top * 0.82f) --gear_;
    float inGear = engine::clamp01(v / (kGearTop[gear_ - 1] * top));
    float target = kIdle + (kRedline - kIdle) * inGear;
    // Off the ground the engine spins free; at a standstill the throttle still revs it a little.
    if (!grounded) target = std::max(target, kIdle + throttle * (kRedline * 0.85f - kIdle));
    else target = std::max(target, kIdle + throttle * 1400);
    rpm_ = approach(rpm_, std::min(target, kRedline), 9000, 14000, dt);
    load_ = approach(load_, throttle, 4, 3, dt);
}

float EngineRevs::timbre() const {
    float r = engine::clamp01((rpm_ - kIdle) / (kRedline - kIdle));
    return engine::clamp01(0.1f + 0.25f * r + 0.65f * load_ * (0.4f + 0.6f * r));
}

// ---- the watch -------------------------------------------------------------------------------

namespace {

struct Track {
    bool on = false;
    Vec3 left{}, right{};
};

struct Ride {
    Ref<engine::Rigidbody> body;
    Ref<CarController> car;
    Ref<BikeController> bike;
    std::vector<Ref<CarWheel>> wheels;
    std::vector<Track> tracks;
    Vec3 exhaust{0, 0.45f, -2.1f};  // local, behind the body
    float air = 0;
    bool jumped = false;
    bool wasCrashed = false;
    float dustDue = 0, smokeDue = 0, flameDue = 0;
};

struct Watch {
    std::vector<Ride> rides;
    int scanIn = 0;
    EngineRevs revs;
    Ref<AudioSource> skid, boost, jump, landing;
    float skidHold = 0;
};

Watch& watch() {
    static Watch w;
    return w;
}

// The rear of the body box under "colBody", a little low: where the exhaust is.
Vec3 exhaustOf(const GameObject& root, Vec3 fallback) {
    for (const auto& ch : root.children()) {
        if (ch->name != "colBody") continue;
        if (const auto* b = ch->getComponent<engine::BoxCollider>()) {
            Vec3 c = ch->transform.localPosition + b->center;
            return {c.x, c.y - b->size.y * 0.2f, c.z - b->size.z * 0.5f - 0.05f};
        }
    }
    return fallback;
}

void addRide(Watch& w, GameObject* g, CarController* car, BikeController* bike) {
    auto* rb = g->getComponent<engine::Rigidbody>();
    if (!rb || rb->isKinematic) return;  // a showroom vehicle does not ride
    for (const Ride& r : w.rides)
        if (r.body.get() == rb) return;
    Ride r;
    r.body = rb;
    r.car = car;
    r.bike = bike;
    std::vector<CarWheel*> parts;
    g->getComponentsInChildren<CarWheel>(parts);
    for (CarWheel* p : parts) r.wheels.emplace_back(p);
    r.tracks.resize(parts.size());
    r.exhaust = exhaustOf(*g, bike ? Vec3{0, 0.45f, -0.9f} : Vec3{0, 0.45f, -2.1f});
    r.wasCrashed = bike && bike->crashed;
    w.rides.push_back(std::move(r));
}

void scan(Watch& w, engine::Engine& e) {
    std::erase_if(w.rides, [](const Ride& r) { return !r.body || !(r.car || r.bike); });
    for (CarController* c : e.findObjectsOfType<CarController>())
        if (!c->aiControlled && c->gameObject()) addRide(w, c->gameObject(), c, nullptr);
    for (BikeController* b : e.findObjectsOfType<BikeController>())
        if (b->gameObject()) addRide(w, b->gameObject(), nullptr, b);
}

AudioSource* soundOf(Watch& w, engine::Engine& e, Ref<AudioSource> Watch::*slot) {
    if (!w.skid) {
        // One object per scene holds the ride's sounds; it goes with the scene.
        GameObject* g = e.createObject("RideSounds");
        g->SetActive(false);
        auto make = [g](const char* clip, bool loop) {
            auto* s = g->addComponent<AudioSource>();
            s->clip = clip;
            s->loop = loop;
            s->playOnAwake = false;
            return Ref<AudioSource>(s);
        };
        w.skid = make("Skid", true);
        w.boost = make("Boost", true);
        w.jump = make("Jump", false);
        w.landing = make("Landing", false);
        g->SetActive(true);
    }
    return (w.*slot).get();
}

// Starts or stops a looping sound; `volume` while on.
void loopSound(AudioSource* s, bool on, float volume) {
    if (!s) return;
    if (on) {
        s->volume = volume;
        if (!s->isPlaying()) s->Play();
    } else if (s->isPlaying()) {
        s->Stop();
    }
}

struct Reading {
    bool grounded = false, crashed = false;
    float speedKmh = 0, topKmh = 120, throttle = 0, brake = 0, handbrake = 0, boost = 1;
};

Reading read(const Ride& r) {
    Reading x;
    if (const CarController* c = r.car.get()) {
        x = {c->grounded, false, c->speed, c->maxSpeed, c->throttleInput, c->brakeInput, c->handbrakeInput, c->boostInput};
        if (!c->canControl) x.throttle = x.boost = 0;
    } else if (const BikeController* b = r.bike.get()) {
        x = {b->grounded, b->crashed, b->speed, b->maxSpeed, b->throttleInput, b->brakeInput, 0, b->boostInput};
    }
    return x;
}

// Puffs due this frame at `rate` per second, carrying the remainder to the next frame.
int due(float& carry, float rate, float dt) {
    carry += rate * dt;
    int n = static_cast<int>(carry);
    carry -= static_cast<float>(n);
    return n;
}

struct RideResult {
    float slide = 0;  // 0..1, the strongest slide of any wheel
    bool boosting = false;
};

RideResult ride(Watch& w, engine::Engine& e, Ride& r, float dt) {
    RideResult out;
    engine::Rigidbody* rb = r.body.get();
    GameObject* g = rb->gameObject();
    Reading x = read(r);
    const bool bike = r.bike.get() != nullptr;
    engine::Quat rot = g->transform.rotation();
    Vec3 up = rot * Vec3::up(), side = rot * Vec3::right(), fwd = rot * Vec3::forward();
    Vec3 vel = rb->velocity;
    float speed = vel.length();
    float lateral = std::fabs(dot(vel, side));

    // Crashes of the bike package itself (a car's wreck is the game's to announce).
    if (x.crashed && !r.wasCrashed) Effects::burst(Burst::Sparks, g->transform.position(), vel);
    r.wasCrashed = x.crashed;
    if (x.crashed) {
        r.air = 0;
        r.jumped = false;
        for (Track& t : r.tracks) t.on = false;
        return out;
    }

    // Air time: a jump once clearly off the ground, a landing when it comes back down.
    if (!x.grounded) {
        r.air += dt;
        if (r.air >= 0.3f && !r.jumped) {
            r.jumped = true;
            ++Effects::jumps;
            if (AudioSource* s = soundOf(w, e, &Watch::jump)) s->Play();
        }
    } else {
        if (r.jumped) {
            Vec3 at = g->transform.position();
            Effects::burst(Burst::Landing, at, vel);
            if (AudioSource* s = soundOf(w, e, &Watch::landing)) {
                s->volume = engine::clamp01(0.4f + r.air * 0.4f);
                s->Play();
            }
        }
        r.air = 0;
        r.jumped = false;
    }

    // Wheels: spin-up dust at a standing start, skid smoke and marks when the tyres slide.
    const bool launching = x.grounded && x.throttle > 0.6f && std::fabs(x.speedKmh) < 22;
    const float width = bike ? 0.12f : 0.26f;
    for (std::size_t i = 0; i < r.wheels.size(); ++i) {
        CarWheel* wh = r.wheels[i].get();
        Track& t = r.tracks[i];
        if (!wh || !wh->grounded) {
            t.on = false;
            continue;
        }
        Vec3 contact = wh->transform().position() - up * (wh->radius - 0.03f);
        float slide = 0;
        if (speed > 3) {
            slide = std::max(slide, engine::clamp01((lateral - 2.2f) / 4.0f));
            if (x.handbrake > 0.5f && wh->handbrake && speed > 4) slide = std::max(slide, 0.7f);
            if (x.brake > 0.9f && x.speedKmh > 35) slide = std::max(slide, 0.5f);  // locked up braking hard
        }
        if (launching && (wh->power || bike)) Effects::dust(contact, vel * 0.3f - fwd * 1.5f, due(r.dustDue, 35, dt), false);
        if (slide > 0) {
            out.slide = std::max(out.slide, slide);
            Effects::dust(contact, vel * 0.2f, due(r.smokeDue, 14 + 20 * slide, dt), true);
            Vec3 l = contact - side * (width * 0.5f), rr = contact + side * (width * 0.5f);
            if (!t.on) {
                t = {true, l, rr};
            } else if ((contact - (t.left + t.right) * 0.5f).sqrLength() > 0.09f) {
                Effects::skid({t.left, t.right, l, rr, 0.35f + 0.4f * slide, 0});
                t.left = l;
                t.right = rr;
            }
        } else {
            t.on = false;
        }
    }

    // Boost: a flame out of the exhaust while it is held with the throttle.
    out.boosting = x.boost > 1.05f && x.throttle > 0.05f;
    if (out.boosting) {
        Vec3 at = g->transform.transformPoint(r.exhaust);
        Effects::flame(at, -fwd, vel, due(r.flameDue, 150, dt));
    }
    return out;
}

void frame(engine::Engine& e) {
    Watch& w = watch();
    const float dt = static_cast<float>(e.time().deltaTime);
    if (--w.scanIn <= 0) {
        scan(w, e);
        w.scanIn = 30;
    }
    float slide = 0;
    bool boosting = false;
    const Ride* lead = nullptr;
    float leadSpeed = -1;
    for (Ride& r : w.rides) {
        if (!r.body || !(r.car || r.bike) || !r.body->isActiveAndEnabled()) continue;
        RideResult res = ride(w, e, r, dt);
        slide = std::max(slide, res.slide);
        boosting = boosting || res.boosting;
        float s = std::fabs(read(r).speedKmh);
        if (s > leadSpeed) {
            leadSpeed = s;
            lead = &r;
        }
    }
    if (dt > 0) {
        // The engine loop follows the fastest of the player's vehicles.
        if (lead) {
            Reading x = read(*lead);
            w.revs.update(x.speedKmh, x.topKmh, x.crashed ? 0 : x.throttle, x.grounded, dt);
            engine::Audio::setModulation("Engine", {w.revs.pitch(), w.revs.timbre()});
        } else {
            w.revs.reset();
            engine::Audio::setModulation("Engine", {});
        }
        Effects::rpm = w.revs.rpm();
        Effects::gear = w.revs.gear();
        w.skidHold = slide > 0 ? 0.12f : w.skidHold - dt;
    }
    if (lead || w.skid) {
        loopSound(soundOf(w, e, &Watch::skid), w.skidHold > 0, 0.25f + 0.5f * slide);
        loopSound(soundOf(w, e, &Watch::boost), boosting, 0.6f);
    }
    Effects::update(dt);
}

}  // namespace

ZV_TYPE(Effects, engine::Behaviour) {
    t.staticField("enabled", &Effects::enabled);
    t.staticField("alive", &Effects::alive);
    t.staticField("dustPuffs", &Effects::dustPuffs);
    t.staticField("smokePuffs", &Effects::smokePuffs);
    t.staticField("skidSegments", &Effects::skidSegments);
    t.staticField("flamePuffs", &Effects::flamePuffs);
    t.staticField("sparkles", &Effects::sparkles);
    t.staticField("savePointBursts", &Effects::savePointBursts);
    t.staticField("finishBursts", &Effects::finishBursts);
    t.staticField("sparkBursts", &Effects::sparkBursts);
    t.staticField("crashBursts", &Effects::crashBursts);
    t.staticField("landingBursts", &Effects::landingBursts);
    t.staticField("jumps", &Effects::jumps);
    t.staticField("rpm", &Effects::rpm);
    t.staticField("gear", &Effects::gear);
}

ZV_ON_REGISTER(effects_settings) { engine::Settings::declare("effects.particles", "true", engine::SettingRule::oneOf({"true", "false"})); }

ZV_ENGINE_MODULE(ride_effects) {
    Effects::reset();
    Effects::enabled = engine::Settings::get("effects.particles", "true") != "false";
    watch() = Watch();
    engine::Engine* engine = &e;
    e.addHook(engine::Phase::Render, "ride effects", [engine] { frame(*engine); });
    // A new scene has new vehicles and no ride sounds yet; the old marks lie on a road that is gone,
    // and the counters count the scene's own events.
    e.addHook(engine::Phase::SceneLoaded, "ride effects", [] {
        Watch& w = watch();
        w.rides.clear();
        w.scanIn = 0;
        w.skid = w.boost = w.jump = w.landing = nullptr;
        bool on = Effects::enabled;
        Effects::reset();
        Effects::enabled = on;
    });
}

}  // namespace kits
