// The autopilot: a driver with a finger on each on-screen control. Every frame, right after input,
// it looks at the vehicle and the route (nearest waypoint, a point some metres ahead), picks a
// speed and a steering amount, and presses or lets go of the buttons so that their rising and
// falling inputs follow those amounts. Presses go where a touch would: a button must be shown,
// enabled, under no other UI and on an enabled canvas.
// The demo part looks at the screen a few times a second and presses what a player would press
// next (see autopilot.h).
// Depends on autopilot.h, game_manager.h, gear_manager.h, level_route.h, mobile_drive_buttons.h,
// the kits' controls, cars and bikes, kits/ads (closing a full-screen ad), engine/ui (hit tests,
// buttons), engine/input (tilt), engine/platform (settings, log, random).
#include "game/play/autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/platform/settings.h"
#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_hit.h"
#include "game/play/game_manager.h"
#include "game/play/gear_manager.h"
#include "game/play/level_route.h"
#include "game/play/mobile_drive_buttons.h"
#include "game/progress/game_data.h"
#include "kits/ads/ad_kit.h"
#include "kits/motorbike/bike_controller.h"
#include "kits/vehicle/car_controller.h"
#include "kits/vehicle/drive_controls.h"
#include "kits/vehicle/vehicle_settings.h"

namespace game {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using kits::DriveControl;

namespace {

constexpr float kDeg = engine::RadToDeg;
constexpr const char* kSetting = "game.autopilot";

// ---- reaching the controls ----------------------------------------------------------------------

// Every canvas above the object is switched on (a switched-off canvas shows nothing and takes no
// touch).
bool canvasesOn(const GameObject* g) {
    for (; g; g = g->parent())
        if (auto* c = g->getComponent<engine::Canvas>(); c && !c->enabled) return false;
    return true;
}

bool isWithin(const GameObject* g, const GameObject* root) {
    for (; g; g = g->parent())
        if (g == root) return true;
    return false;
}

Vec2 centreOf(const engine::Component* c) {
    auto* rt = c->gameObject()->getComponent<engine::RectTransform>();
    return rt ? rt->worldRectOnCanvas().center() : Vec2{0, 0};
}

// A finger put down at the point lands on this control: it is shown, enabled and on top.
bool reachableAt(const engine::Component* c, Vec2 point) {
    engine::Engine* e = engine::Engine::current();
    if (!e || !c || !c->isActiveAndEnabled() || !canvasesOn(c->gameObject())) return false;
    engine::Component* top = engine::UiHit::topTargetAt(*e, point);
    return top && isWithin(top->gameObject(), c->gameObject());
}

// The lever button that runs the operation, when a finger can press it now.
engine::Button* leverButton(GearManager* lever, const char* op) {
    if (!lever || !lever->gameObject()) return nullptr;
    std::vector<engine::Button*> buttons;
    lever->gameObject()->getComponentsInChildren<engine::Button>(buttons, false);
    for (engine::Button* b : buttons)
        if (b->runsOperation(op) && b->isInteractable() && reachableAt(b, centreOf(b))) return b;
    return nullptr;
}

GearManager* liveLever() {
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    for (GearManager* g : e->findObjectsOfType<GearManager>())
        if (g->isActiveAndEnabled()) return g;
    return nullptr;
}

// ---- the driver's state -------------------------------------------------------------------------

enum class Bay { Approach, Stop, Back, Parked };

struct Finger {
    engine::Ref<kits::DriveButton> button;
    bool down = false;
    // Whether a touch lands on the button: looked at when the ride (re)starts and then once a
    // second, as a hit test walks the whole UI; pages and the pause make the driver let go anyway.
    std::int64_t checkedAt = -1000;
    bool reachable = false;
};

struct Pilot {
    engine::Ref<GameObject> player;
    engine::Ref<LevelRoute> route;
    std::vector<Vec3> points;
    std::vector<float> along;
    std::size_t at = 0;
    Vec3 lastPosition{};
    Finger fingers[7];
    // The steering wheel being turned and the finger on its rim.
    engine::Ref<kits::SteeringWheel> wheel;
    float pointerAngle = 90;
    bool tilting = false;
    // Getting out of a place where the vehicle stands with the gas down.
    float stuckFor = 0;
    float backingFor = 0;
    // Parking.
    Bay bay = Bay::Approach;
    float stillFor = 0;
    float parkedFor = 0;
    // The ride's end has been noted.
    bool ended = false;
    bool leverChecked = false;
};

Pilot& pilot() {
    static Pilot p;
    return p;
}

kits::DriveButton* buttonOf(MobileDriveButtons* m, DriveControl c) {
    if (!m) return nullptr;
    switch (c) {
        case DriveControl::Gas: return m->gasButton.get();
        case DriveControl::Brake: return m->brakeButton.get();
        case DriveControl::Left: return m->leftButton.get();
        case DriveControl::Right: return m->rightButton.get();
        case DriveControl::Handbrake: return m->handbrakeButton.get();
        case DriveControl::Boost: return m->NOSButton.get();
        default: return nullptr;
    }
}

void lift(Finger& f) {
    if (f.down)
        if (kits::DriveButton* b = f.button.get()) b->OnRelease();
    f.down = false;
}

// Holds the button down or lets it go. A finger comes down only where a touch would land.
void hold(DriveControl c, bool want) {
    Finger& f = pilot().fingers[static_cast<int>(c)];
    kits::DriveButton* b = buttonOf(MobileDriveButtons::agent.get(), c);
    if (f.button.get() != b) {
        lift(f);
        f.button = b;
        f.checkedAt = -1000;
    }
    if (!b) return;
    // A button hidden under the finger lets go by itself.
    if (f.down && !b->isActiveAndEnabled()) f.down = false;
    if (want == f.down) return;
    if (!want) {
        lift(f);
        return;
    }
    std::int64_t frame = engine::Time::frameCount();
    if (frame - f.checkedAt >= 60 || frame < f.checkedAt) {
        f.reachable = reachableAt(b, centreOf(b));
        f.checkedAt = frame;
    }
    if (!f.reachable || !b->isActiveAndEnabled()) return;
    b->OnPress();
    f.down = true;
}

// Presses and lets go so that the button's rising and falling input follows the amount (0..1).
void follow(DriveControl c, float amount) {
    kits::DriveButton* b = buttonOf(MobileDriveButtons::agent.get(), c);
    float now = b ? b->input : 0.0f;
    hold(c, amount >= 0.999f || (amount > 0.001f && now < amount));
}

void letGoOfWheel() {
    Pilot& p = pilot();
    if (kits::SteeringWheel* w = p.wheel.get()) w->endDrag();
    p.wheel = nullptr;
}

void stopTilting() {
    Pilot& p = pilot();
    if (!p.tilting) return;
    engine::Vec3 a = engine::Input::acceleration();
    engine::Input::setAcceleration({0, a.y, a.z});
    p.tilting = false;
}

void letGoOfAll() {
    Pilot& p = pilot();
    for (Finger& f : p.fingers) {
        lift(f);
        f.checkedAt = -1000;
    }
    letGoOfWheel();
    stopTilting();
    p.stillFor = p.parkedFor = p.stuckFor = p.backingFor = 0;
}

// Turns the shown steering wheel so its input reaches the amount (-1..1): a finger on the rim
// drags it round, as far as one frame's move allows.
void turnWheel(kits::SteeringWheel* w, float amount) {
    Pilot& p = pilot();
    if (p.wheel.get() != w) {
        letGoOfWheel();
        if (!w) return;
        Vec2 c = w->wheelCenter();
        float r = w->radius * 0.6f;
        Vec2 grip{c.x, c.y + r};
        if (!reachableAt(w, grip) || !w->beginDrag(grip)) return;
        p.wheel = w;
        p.pointerAngle = 90;
    }
    if (!w->pressed) {  // something else ended the drag
        p.wheel = nullptr;
        return;
    }
    float want = std::clamp(amount, -1.0f, 1.0f) * w->maximumSteeringAngle;
    // The wheel turns clockwise (right) as the pointer's screen angle falls.
    float delta = std::clamp(w->wheelAngle - want, -60.0f, 60.0f);
    p.pointerAngle += delta;
    Vec2 c = w->wheelCenter();
    float r = w->radius * 0.6f;
    float rad = p.pointerAngle / kDeg;
    w->drag({c.x + r * std::cos(rad), c.y + r * std::sin(rad)});
}

// Steers with whatever the screen offers for the scheme in use.
void steer(float amount) {
    MobileDriveButtons* m = MobileDriveButtons::agent.get();
    kits::VehicleSettings* s = kits::VehicleSettings::get();
    amount = std::clamp(amount, -1.0f, 1.0f);
    kits::SteeringWheel* shown = nullptr;
    if (m)
        for (kits::SteeringWheel* w : {m->steeringWheel.get(), m->bikeSteering.get()})
            if (w && w->isActiveAndEnabled()) shown = w;
    if (s && s->useSteeringWheelForSteering && shown) {
        stopTilting();
        follow(DriveControl::Left, 0);
        follow(DriveControl::Right, 0);
        turnWheel(shown, amount);
        return;
    }
    letGoOfWheel();
    if (s && s->useAccelerometerForSteering) {
        follow(DriveControl::Left, 0);
        follow(DriveControl::Right, 0);
        float k = s->accelerometerSensitivity > 0.01f ? s->accelerometerSensitivity : 1.0f;
        engine::Vec3 a = engine::Input::acceleration();
        engine::Input::setAcceleration({std::clamp(amount / k, -1.0f, 1.0f), a.y, a.z});
        pilot().tilting = true;
        return;
    }
    stopTilting();
    follow(DriveControl::Right, std::max(amount, 0.0f));
    follow(DriveControl::Left, std::max(-amount, 0.0f));
}

// ---- the route ------------------------------------------------------------------------------------

LevelRoute* activeRoute(GameManager* gm) { return LevelRoute::activeOf(gm->Levels); }

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Takes the ride up with a (new) vehicle or route: finds where on the way the vehicle stands.
void beginRide(GameObject* player, LevelRoute* route) {
    Pilot& p = pilot();
    letGoOfAll();
    p.player = player;
    p.route = route;
    p.points.clear();
    p.along.clear();
    std::string why;
    if (!route->valid(why)) {
        engine::Log::warn("Autopilot: the route of " + route->gameObject()->path() + " cannot be ridden: " + why);
        return;
    }
    for (std::size_t i = 0; i < route->waypoints.size(); ++i) p.points.push_back(route->worldWaypoint(i));
    p.along.assign(p.points.size(), 0);
    for (std::size_t i = 1; i < p.points.size(); ++i) p.along[i] = p.along[i - 1] + (p.points[i] - p.points[i - 1]).length();
    Vec3 pos = player->transform.position();
    p.at = 0;
    for (std::size_t i = 1; i < p.points.size(); ++i)
        if (flatDistance(p.points[i], pos) < flatDistance(p.points[p.at], pos)) p.at = i;
    p.lastPosition = pos;
    p.ended = false;
    p.bay = Bay::Approach;
    p.leverChecked = false;
}

// ---- the ride's end ---------------------------------------------------------------------------------

void noteEnd(GameManager* gm, const std::string& how) {
    Pilot& p = pilot();
    if (p.ended) return;
    p.ended = true;
    Autopilot::lastRide = how;
    Autopilot::lastRideSeconds = engine::Time::time() - gm->_startTime;
    if (how == "finished") ++Autopilot::ridesFinished;
    char buf[160];
    std::snprintf(buf, sizeof buf, "Autopilot: level %d %s after %.1f s of the run, near waypoint %d of %d",
                  GameData::GetLevel(), how.c_str(), static_cast<double>(Autopilot::lastRideSeconds),
                  static_cast<int>(p.at), static_cast<int>(p.points.size()));
    engine::Log::info(buf);
}

bool pageShown(const GameManager::ObjRef& r) { return r && r->activeInHierarchy(); }

// ---- parking ------------------------------------------------------------------------------------

void shift(const char* op) { Autopilot::pressLever(op); }

// The bay: stop at its middle, let the vehicle settle, shift to park and hold still for the count;
// standing off the middle, back up and come again. Returns true while it has the controls.
bool park(GameManager* gm, float speed, float toEnd, float beyond, bool car) {
    Pilot& p = pilot();
    float dt = engine::Time::deltaTime();
    if (p.bay == Bay::Approach) {
        if (toEnd > 0.6f && beyond <= 0) return false;
        p.bay = Bay::Stop;
        p.stillFor = 0;
    }
    if (p.bay == Bay::Back) {
        // Straight back until a few metres short of the middle, then a new approach.
        if (beyond < -4.0f) {
            p.bay = Bay::Approach;
            follow(DriveControl::Brake, 0);
            return false;
        }
        Autopilot::state = "parking";
        follow(DriveControl::Gas, 0);
        follow(DriveControl::Handbrake, 0);
        follow(DriveControl::Boost, 0);
        steer(0);
        // At a standstill the brake backs up; held only while slower than a walk backwards.
        hold(DriveControl::Brake, speed > -3.0f);
        return true;
    }
    Autopilot::state = p.bay == Bay::Parked ? "parked" : "parking";
    follow(DriveControl::Gas, 0);
    follow(DriveControl::Boost, 0);
    steer(0);
    // Brake down to a crawl, then let it roll out: a brake held at a standstill backs up.
    hold(DriveControl::Brake, speed > 3.0f);
    hold(DriveControl::Handbrake, car);
    p.stillFor = std::fabs(speed) < 0.3f ? p.stillFor + dt : 0;
    if (p.bay == Bay::Stop) {
        if (p.stillFor < 0.4f) return true;
        if (!gm->isStay) {
            p.bay = Bay::Back;
            follow(DriveControl::Handbrake, 0);
            return true;
        }
        GearManager* lever = liveLever();
        if (lever && lever->currentPoint == "P") {
            shift("OnDrive");  // the count starts only on shifting to park
            return true;
        }
        shift("OnParkPadal");
        if (lever && lever->currentPoint == "P") {
            p.bay = Bay::Parked;
            p.parkedFor = 0;
        }
        return true;
    }
    // Parked: the count runs four seconds; when it stopped (the bay was left), settle and shift again.
    p.parkedFor += dt;
    bool counting = gm->parkingImage && gm->parkingImage->gameObject()->activeInHierarchy();
    if (!counting && p.parkedFor > 1.0f) p.bay = Bay::Stop;
    return true;
}

// ---- one frame ------------------------------------------------------------------------------------

void drive(GameManager* gm) {
    Pilot& p = pilot();
    GameObject* player = gm->player.get();
    LevelRoute* route = activeRoute(gm);
    if (!player || !route) {
        Autopilot::state = "idle";
        letGoOfAll();
        return;
    }
    if (p.player.get() != player || p.route.get() != route) beginRide(player, route);
    if (p.points.size() < 2) return;

    // A page, the pause, or a crash: hands off.
    if (gm->isPageThere || gm->isCrashed || engine::Time::timeScale() <= 0) {
        Autopilot::state = "waiting";
        letGoOfAll();
        return;
    }
    Autopilot::state = "riding";

    auto* car = player->getComponentInChildren<kits::CarController>();
    auto* bike = car ? nullptr : player->getComponentInChildren<kits::BikeController>();
    if (!car && !bike) return;
    if (bike && bike->crashed) {
        letGoOfAll();
        return;
    }
    float speed = car ? car->speed : bike->speed;
    float dt = engine::Time::deltaTime();

    engine::Transform& t = player->transform;
    Vec3 pos = t.position();
    // A vehicle put down elsewhere (a crash continue) is found on the way again.
    if ((pos - p.lastPosition).length() > 12.0f) beginRide(player, route);
    p.lastPosition = pos;

    // The lever in park (the first level starts there): shift to drive before setting off.
    if (!p.leverChecked) {
        GearManager* lever = liveLever();
        if (!lever || lever->currentPoint == "D") p.leverChecked = true;
        else if (lever->currentPoint == "P") shift("OnDrive");
    }

    const std::vector<Vec3>& w = p.points;
    for (std::size_t k = p.at; k < std::min(w.size(), p.at + 12); ++k)
        if (flatDistance(w[k], pos) < flatDistance(w[p.at], pos)) p.at = k;
    Autopilot::waypoint = static_cast<int>(p.at);
    float left = p.along.back() - p.along[p.at];
    float look = std::clamp(std::fabs(speed) / 3.6f * 0.45f, 6.0f, 11.0f);
    std::size_t aim = p.at;
    while (aim + 1 < w.size() && flatDistance(w[aim], pos) < look) ++aim;
    Vec3 goal = w[aim];
    if (Autopilot::astray) {
        // Beside the way, a road width out to the right of it: off the edge at a slant.
        Vec3 along = w[std::min(aim + 1, w.size() - 1)] - w[aim > 0 ? aim - 1 : 0];
        along.y = 0;
        if (along.length() > 1e-3f) goal = goal + engine::cross(Vec3::up(), along.normalized()) * (route->roadWidth * 1.5f);
    }
    Vec3 local = t.inverseTransformDirection(goal - pos);
    float angle = std::atan2(local.x, local.z) * kDeg;
    float want = route->cruiseSpeed * (1.0f - std::min(0.5f, std::fabs(angle) / 60.0f));

    if (route->parking && !Autopilot::astray) {
        Vec3 last = w.back(), before = w[w.size() - 2];
        Vec3 dir = last - before;
        dir.y = 0;
        float len = dir.length();
        float beyond = len > 1e-3f ? ((pos.x - last.x) * dir.x + (pos.z - last.z) * dir.z) / len : 0.0f;
        float toEnd = flatDistance(last, pos);
        if (left < 40) want = std::min(want, 3.0f + toEnd * 1.1f);
        if (park(gm, speed, toEnd, beyond, car != nullptr)) return;
    }

    // Standing still with the gas down (against something): back off a moment, then go again.
    if (p.backingFor > 0) {
        p.backingFor -= dt;
        follow(DriveControl::Gas, 0);
        follow(DriveControl::Boost, 0);
        follow(DriveControl::Brake, 1);
        steer(angle > 0 ? -1.0f : 1.0f);
        return;
    }
    bool gasDown = p.fingers[static_cast<int>(DriveControl::Gas)].down;
    p.stuckFor = gasDown && std::fabs(speed) < 1.0f ? p.stuckFor + dt : 0;
    if (p.stuckFor > 2.5f) {
        p.stuckFor = 0;
        p.backingFor = 1.2f;
        return;
    }

    // Pedals as a player works them: the gas held down until the speed is there and let go a
    // little above it, the brake only to shed real excess speed. (The pedals' sounds follow each
    // press, so they are not fluttered.)
    const bool gasHeld = p.fingers[static_cast<int>(DriveControl::Gas)].down;
    const bool brakeHeld = p.fingers[static_cast<int>(DriveControl::Brake)].down;
    bool gas = gasHeld ? speed < want + 0.5f : speed < want - 1.5f;
    bool brake = brakeHeld ? speed > want + 2.0f : speed > want + 6.0f;
    if (speed < -0.5f) gas = true, brake = false;  // rolling back: the gas drives forward again
    if (brake) gas = false;
    // Boost on a clear straight while well below the speed wanted.
    bool boost = gas && std::fabs(angle) < 4.0f && speed > 8.0f && speed < want - 10.0f;
    hold(DriveControl::Gas, gas);
    hold(DriveControl::Brake, brake);
    hold(DriveControl::Handbrake, false);
    hold(DriveControl::Boost, boost);
    steer(angle / 30.0f);
}

// After the frame's play: has the ride come to its end?
void watchEnd() {
    Pilot& p = pilot();
    GameManager* gm = GameManager::instance.get();
    if (!Autopilot::enabled || !gm || p.ended || !p.player || p.player.get() != gm->player.get()) return;
    if (gm->isPageThere && pageShown(gm->LevelCompletedPanel)) noteEnd(gm, "finished");
    else if (gm->isPageThere && gm->currentPage == "LevelFailed") noteEnd(gm, "failed");
    else if (gm->isCrashed) noteEnd(gm, "crashed");
}

// ---- the demo: the screens between the rides ---------------------------------------------------

struct Tour {
    std::string seen;       // the press it means to make next ("op arg")
    double seenSince = 0;   // unscaled time it has been on offer
    double lastPress = -10;
    double nextLook = 0;
    double adSince = -1;
    int box = 0;  // the lucky box it means to tap
};

Tour& tour() {
    static Tour t;
    return t;
}

// The level the demo plays: the stored one while it is open, else the first.
std::string wantedLevel() {
    int level = GameData::GetLevel();
    if (level < 1 || level > 22 || !GameData::IsLevelUnlock(level, GameData::currentMode)) level = 1;
    return std::to_string(level);
}

bool onScreen(Vec2 p) { return p.x >= 0 && p.y >= 0 && p.x <= 1920 && p.y <= 1080; }

// The button a finger could press now that runs the operation (with the argument, when given).
engine::Button* shownButton(const std::string& op, const std::string* arg = nullptr) {
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    engine::Button* found = nullptr;
    std::optional<std::string> want;
    if (arg) want = *arg;
    e->forEachComponent([&](engine::Component* c) {
        auto* b = dynamic_cast<engine::Button*>(c);
        if (found || !b || !b->isInteractable() || !b->runsOperation(op, want)) return;
        Vec2 at = centreOf(b);
        if (onScreen(at) && canvasesOn(b->gameObject()) && engine::UiHit::topButtonAt(*e, at) == b) found = b;
    }, false);
    return found;
}

// The wanted button lies in a list that is up but scrolled so that the button is out of view:
// one swipe of the list toward it, as a player would make. True when the list moved.
bool swipeToward(const std::string& op, const std::string& arg) {
    engine::Engine* e = engine::Engine::current();
    if (!e) return false;
    bool swiped = false;
    e->forEachComponent([&](engine::Component* c) {
        auto* b = dynamic_cast<engine::Button*>(c);
        if (swiped || !b || !b->isInteractable() || !b->runsOperation(op, arg) || !canvasesOn(b->gameObject())) return;
        auto* list = b->gameObject()->getComponentInParent<engine::ScrollRect>();
        if (!list || !list->isActiveAndEnabled()) return;
        engine::RectTransform* view = list->viewport.get();
        if (!view) view = list->gameObject()->getComponent<engine::RectTransform>();
        if (!view) return;
        engine::Rect shown = view->worldRectOnCanvas();
        // Only a list that is on screen (not one sliding in or parked off screen).
        if (!onScreen(shown.center())) return;
        Vec2 off = centreOf(b) - shown.center();
        const float span = list->horizontal ? shown.width : shown.height;
        const float along = list->horizontal ? off.x : off.y;
        if (std::fabs(along) <= 0.4f * span) return;
        // One swipe moves the list by at most a little over half its view.
        const float swipe = std::clamp(along, -0.6f * span, 0.6f * span);
        list->scrollBy(list->horizontal ? Vec2{-swipe, 0} : Vec2{0, -swipe});
        swiped = true;
    }, false);
    return swiped;
}

// What a player would press next on the screen that is up, in order of what covers what.
engine::Button* nextPress(std::string& label) {
    auto tryOp = [&](const std::string& op, const std::string* arg = nullptr) -> engine::Button* {
        engine::Button* b = shownButton(op, arg);
        if (b) label = op + (arg ? " " + *arg : std::string());
        return b;
    };
    // Whatever covers the screen first: popups, promotion overlays, the daily reward.
    for (const char* op : {"OnClosePopUP", "OnCloseBigAd", "HideExitPage", "OnHidePause"})
        if (engine::Button* b = tryOp(op)) return b;
    for (const std::string arg : {"100", "200", "300", "400", "500", "1000"})
        if (engine::Button* b = tryOp("OnClaimReward", &arg)) return b;
    // The level screens.
    GameManager* gm = GameManager::instance.get();
    const bool payable = GameData::GetCoins() >= 200;
    for (const char* op : {"OnClaim10Min", "OnPlayCom", "OnLucky", "OnUnlucky"})
        if (engine::Button* b = tryOp(op)) return b;
    if (gm && gm->luckyNo == 0) {
        Tour& t = tour();
        if (t.box == 0) t.box = 1 + engine::Random::range(0, 3);
        const std::string box = std::to_string(t.box);
        if (engine::Button* b = tryOp("ShowRewards", &box)) return b;
    }
    for (const char* op : {payable ? "OnUseCoinsToContinue" : "OnCloseSaveMe", "OnCancleSaveMeCrash", "OnRetryFail",
                           "CheckForLuckyPanelElseLoadMenu"})
        if (engine::Button* b = tryOp(op)) return b;
    // The start and the menus: guest, the vehicle, the level, play.
    const std::string n = wantedLevel();
    for (const char* op : {"OnGuest", "OnPlayAt_Player", "PlayAtBike"})
        if (engine::Button* b = tryOp(op)) return b;
    if (engine::Button* b = tryOp("OnLevelClick", &n)) return b;
    if (engine::Button* b = tryOp("LevelClick", &n)) return b;
    for (const char* op : {"OnPlayAtMenu", "PlayAtMenu"})
        if (engine::Button* b = tryOp(op)) return b;
    return nullptr;
}

// One look at the screen; a press once what it offers has been up a moment.
void tourStep() {
    Tour& t = tour();
    const double now = engine::Time::unscaledTimeAsDouble();
    // A full-screen ad: the player closes it after a few seconds.
    if (kits::AdKit::fullScreenBusy()) {
        if (t.adSince < 0) t.adSince = now;
        if (now - t.adSince > 3) {
            engine::Log::info("Autopilot demo: closes the ad " + kits::AdKit::fullScreenShowing());
            kits::AdKit::endFullScreen(kits::AdOutcome::Finished);
            t.adSince = -1;
        }
        return;
    }
    t.adSince = -1;
    // A look at the screen four times a second is plenty (each look walks the UI).
    if (now - t.lastPress < 1.2 || now < t.nextLook) return;
    t.nextLook = now + 0.25;
    std::string label;
    engine::Button* b = nextPress(label);
    if (!b) {
        t.seen.clear();
        if (swipeToward("OnLevelClick", wantedLevel())) {
            engine::Log::info("Autopilot demo: swipes the level list toward level " + wantedLevel());
            t.lastPress = now - 0.6;  // a swipe takes less of a look than a press
        }
        return;
    }
    if (label != t.seen) {
        t.seen = label;
        t.seenSince = now;
        return;
    }
    if (now - t.seenSince < 1.5) return;
    engine::Log::info("Autopilot demo: presses " + label);
    b->click();
    ++Autopilot::demoPresses;
    t.lastPress = now;
    t.seen.clear();
    if (label.rfind("ShowRewards", 0) == 0) t.box = 0;
}

ZV_ON_REGISTER(autopilot_setting) {
    engine::Settings::declare(kSetting, "off", engine::SettingRule::oneOf({"off", "on", "demo"}));
}

}  // namespace

bool Autopilot::rideEnded() { return pilot().ended; }

bool Autopilot::pressLever(const char* op) {
    engine::Button* b = leverButton(liveLever(), op);
    if (b) b->click();
    return b != nullptr;
}

std::string Autopilot::leverPoint() {
    GearManager* lever = liveLever();
    return lever ? lever->currentPoint : std::string();
}

void Autopilot::setEnabled(bool on) {
    if (!on) demo = astray = false;
    if (enabled == on) return;
    enabled = on;
    if (!on) releaseAll();
    else state = "idle";
}

void Autopilot::setDemo(bool on) {
    demo = on;
    tour() = Tour{};
    if (on) setEnabled(true);
}

void Autopilot::releaseAll() {
    letGoOfAll();
    Pilot& p = pilot();
    p.player = nullptr;
    p.route = nullptr;
    p.points.clear();
    p.along.clear();
    state = enabled ? "idle" : "off";
}

void Autopilot::frame() {
    if (!enabled) return;
    if (demo) tourStep();
    GameManager* gm = GameManager::instance.get();
    if (!gm) {
        if (pilot().player) releaseAll();
        state = "idle";
        return;
    }
    drive(gm);
}

ZV_TYPE(Autopilot, engine::Behaviour) {
    t.staticField("enabled", &Autopilot::enabled);
    t.staticField("state", &Autopilot::state);
    t.staticField("lastRide", &Autopilot::lastRide);
    t.staticField("lastRideSeconds", &Autopilot::lastRideSeconds);
    t.staticField("ridesFinished", &Autopilot::ridesFinished);
    t.staticField("waypoint", &Autopilot::waypoint);
    t.staticField("demo", &Autopilot::demo);
    t.staticField("astray", &Autopilot::astray);
    t.staticField("demoPresses", &Autopilot::demoPresses);
    t.staticOp("SetEnabled", &Autopilot::setEnabled);
    t.staticOp("SetDemo", &Autopilot::setDemo);
}

ZV_ENGINE_MODULE(autopilot) {
    // A new engine is a new run of the game: nothing held from an earlier one.
    pilot() = Pilot{};
    tour() = Tour{};
    Autopilot::astray = false;
    const std::string mode = engine::Settings::get(kSetting, "off");
    if (mode == "demo") Autopilot::setDemo(true);
    else if (engine::Settings::getBool(kSetting, false)) Autopilot::setEnabled(true);
    e.addHook(engine::Phase::Input, "autopilot", [] { Autopilot::frame(); });
    e.addHook(engine::Phase::Render, "autopilot end", [] { watchEnd(); });
}

}  // namespace game
