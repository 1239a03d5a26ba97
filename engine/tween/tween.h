// Move and scale tweens with named parameters, as game code writes them:
//   Tween::moveTo(obj, {{"x", 0.f}, {"y", -2048.f}, {"islocal", true}, {"time", 0.45f},
//                       {"delay", 0.f}, {"easetype", EaseType::easeOutSine}, {"oncomplete", "OnDone"}});
// Parameters (names are case sensitive; unknown names are ignored):
//   "x", "y", "z"        target per axis; an axis not given keeps its value at the tween's start
//   "position" (moveTo)  target as a Vec3, or an object whose position is the target
//   "scale" (scaleTo)    target as a Vec3
//   "islocal"            moveTo: the target is a local position (default false: world position);
//                        scaleTo always works on the local scale
//   "time"               seconds of the tween (default 1)
//   "delay"              seconds before it starts (default 0); it starts from the value the
//                        object has at that moment
//   "easetype"           curve number or name (default 16, easeOutExpo), see ease.h
//   "ignoretimescale"    true: run on unscaled time (default false: game time, still at scale 0)
//   "oncomplete"         operation sent by name (SendMessage) when the tween ends
//   "oncompletetarget"   the object it is sent to (default the tweened object)
//   "oncompleteparams"   its argument (a text or number)
// A new move tween on an object replaces its move tween still waiting or running; likewise
// scale. A tween ends exactly on its target and then sends its completion once. A tween whose
// object is destroyed just ends, with no completion. Tweens advance in the engine's Tweens phase.
// Depends on engine/core (Engine, GameObject, Ref), engine/tween/ease.h, engine/platform/log.h.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"

namespace engine {

class Engine;

using TweenValue = std::variant<float, int, bool, std::string, Vec3, Ref<GameObject>>;

struct TweenParam {
    std::string name;
    TweenValue value;

    TweenParam(std::string n, float v) : name(std::move(n)), value(v) {}
    TweenParam(std::string n, double v) : name(std::move(n)), value(static_cast<float>(v)) {}
    TweenParam(std::string n, int v) : name(std::move(n)), value(v) {}
    TweenParam(std::string n, EaseType v) : name(std::move(n)), value(static_cast<int>(v)) {}
    TweenParam(std::string n, bool v) : name(std::move(n)), value(v) {}
    TweenParam(std::string n, const char* v) : name(std::move(n)), value(std::string(v ? v : "")) {}
    TweenParam(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    TweenParam(std::string n, Vec3 v) : name(std::move(n)), value(v) {}
    TweenParam(std::string n, GameObject* v) : name(std::move(n)), value(Ref<GameObject>(v)) {}
    TweenParam(std::string n, Ref<GameObject> v) : name(std::move(n)), value(std::move(v)) {}
};

// In the order given; when a name repeats, the last one counts.
using TweenParams = std::vector<TweenParam>;

enum class TweenKind { Move, Scale };

class Tween {
public:
    static void moveTo(GameObject* obj, const TweenParams& params);
    // The typed completion for C++ callers: `then` runs once when the tween ends on its target
    // (as "oncomplete" would), never when it is replaced, stopped or its object destroyed; it
    // checks its own receiver's liveness.
    static void moveTo(GameObject* obj, const TweenParams& params, std::function<void()> then);
    static void scaleTo(GameObject* obj, const TweenParams& params);
    // Ends every tween of the object at once, where it is, without completions.
    static void stop(GameObject* obj);
    // Tweens waiting or running (in the current engine), all or of one object.
    static std::size_t count();
    static std::size_t count(const GameObject* obj);
    static bool isTweening(const GameObject* obj, TweenKind kind);
};

}  // namespace engine
