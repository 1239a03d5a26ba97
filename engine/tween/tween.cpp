// The tween layer: one list of tweens per engine, advanced in the Tweens phase. Completions are
// sent after the whole list has advanced, so a completion that starts the next tween (a two-step
// move) never disturbs the walk.
#include "engine/tween/tween.h"

#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/tween/ease.h"

namespace engine {

namespace {

// Stands whenever no "easetype" is given, and also when the one given is neither a number nor a
// known name.
constexpr int defaultEase = static_cast<int>(EaseType::easeOutExpo);

// One tween from request to end. It waits while `started` is false, then runs, and is finished
// once `dead` is set; a dead entry stays in the list until the next update erases it. `startAt`,
// `from` and `to` mean nothing before `started`.
struct TweenState {
    TweenKind kind = TweenKind::Move;
    Ref<GameObject> obj;
    bool local = false;
    bool unscaled = false;
    // Empty is not the same as 0: an empty axis takes its value from the base or from the start
    // value.
    std::optional<float> axis[3];
    std::optional<Vec3> base;  // "position" / "scale" as a vector
    Ref<GameObject> baseObject;
    bool hasBaseObject = false;
    double created = 0;
    double delay = 0;
    double duration = 1;
    int ease = defaultEase;
    std::string onComplete;
    Ref<GameObject> completeTarget;
    // Kept apart from the reference so that a target that was named but has since gone is not
    // mistaken for "none given". In that case nothing is sent, rather than the message falling
    // back to the tweened object.
    bool hasCompleteTarget = false;
    OpArg completeArg;
    std::function<void()> then;  // the typed completion (moveTo with a function)

    bool started = false;
    bool dead = false;
    double startAt = 0;
    Vec3 from, to;
};

// Holds its own copies, since the tween it came from is erased before it is sent. Either `then` is
// set, or `target` and `operation` are.
struct Completion {
    Ref<GameObject> target;
    std::string operation;
    OpArg arg;
    std::function<void()> then;
};

struct TweenWorld {
    std::vector<TweenState> tweens;
    void update(Engine& e);
};

// Keyed by engine address and holding weak pointers only: the hook registered at the bottom owns
// the world, so an entry here never keeps one alive.
std::unordered_map<const Engine*, std::weak_ptr<TweenWorld>>& worlds() {
    static std::unordered_map<const Engine*, std::weak_ptr<TweenWorld>> w;
    return w;
}

// The shared pointer keeps the world alive while the caller works on it. Null when there is no
// current engine or its world is gone.
std::shared_ptr<TweenWorld> currentWorld() {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    auto it = worlds().find(e);
    return it == worlds().end() ? nullptr : it->second.lock();
}

// Times from the two clocks must not be mixed: `created`, `startAt` and `now` of one tween all
// come from the clock its `unscaled` flag picks.
double clockOf(Engine& e, bool unscaled) { return unscaled ? e.time().unscaledTime : e.time().time; }

// Infinity and NaN are refused, but `out` may already be overwritten by then, so use it only when
// this returns true. A bool does not count as a number.
bool numberOf(const TweenParam& p, float& out) {
    if (auto* f = std::get_if<float>(&p.value)) out = *f;
    else if (auto* i = std::get_if<int>(&p.value)) out = static_cast<float>(*i);
    else return false;
    return std::isfinite(out);
}

void badParam(const TweenParam& p, const char* want) {
    Log::warn("tween parameter \"" + p.name + "\" needs " + want + "; it is ignored");
}

Vec3 currentValue(const TweenState& t) {
    GameObject* g = t.obj.get();
    if (!g) return {};
    if (t.kind == TweenKind::Scale) return g->transform.localScale;
    return t.local ? g->transform.localPosition : g->transform.position();
}

void applyValue(const TweenState& t, Vec3 v) {
    GameObject* g = t.obj.get();
    if (!g) return;
    if (t.kind == TweenKind::Scale) g->transform.localScale = v;
    else if (t.local) g->transform.localPosition = v;
    else g->transform.setPosition(v);
}

// Axes override the base. From (1, 2, 3) with base (10, 20, 30) and "y" 5 gives (10, 5, 30);
// without a base it gives (1, 5, 3). A base object is read once, at the start, so its later
// movement is not followed.
Vec3 targetValue(const TweenState& t, Vec3 from) {
    Vec3 to = from;
    if (t.base) {
        to = *t.base;
    } else if (t.hasBaseObject) {
        // If the base object is gone, `to` stays at the start value, apart from axes given by
        // number.
        if (GameObject* b = t.baseObject.get()) to = t.local ? b->transform.localPosition : b->transform.position();
    }
    if (t.axis[0]) to.x = *t.axis[0];
    if (t.axis[1]) to.y = *t.axis[1];
    if (t.axis[2]) to.z = *t.axis[2];
    return to;
}

void TweenWorld::update(Engine& e) {
    std::vector<Completion> done;
    for (TweenState& t : tweens) {
        if (t.dead) continue;
        GameObject* g = t.obj.get();
        if (!g || g->isDestroying()) {
            t.dead = true;
            continue;
        }
        double now = clockOf(e, t.unscaled);
        if (!t.started) {
            if (now - t.created < t.delay) continue;
            t.started = true;
            // Counts from the moment the tween was due, not from this frame, so a late frame does
            // not lengthen it. Created at 10 with delay 0.5 and first seen at 10.6, a tween of 1
            // second is already at p = 0.1.
            t.startAt = t.created + t.delay;
            // Read only now, so whatever moved the object during the delay is included.
            t.from = currentValue(t);
            t.to = targetValue(t, t.from);
        }
        // A zero duration counts as finished, which also avoids dividing by zero.
        double p = t.duration > 0 ? (now - t.startAt) / t.duration : 1.0;
        if (p >= 1.0) {
            // The stored target is written directly, so the last value does not depend on the
            // curve's arithmetic.
            applyValue(t, t.to);
            t.dead = true;
            if (!t.onComplete.empty()) {
                Ref<GameObject> target = t.hasCompleteTarget ? t.completeTarget : t.obj;
                done.push_back({target, t.onComplete, t.completeArg, {}});
            }
            if (t.then) done.push_back({{}, {}, {}, std::move(t.then)});
            continue;
        }
        float f = static_cast<float>(p < 0 ? 0 : p);
        applyValue(t, {ease(t.ease, t.from.x, t.to.x, f), ease(t.ease, t.from.y, t.to.y, f),
                       ease(t.ease, t.from.z, t.to.z, f)});
    }
    // Has to come before the completions: they may start tweens, which grows this vector, and by
    // then the finished ones no longer count as running.
    std::erase_if(tweens, [](const TweenState& t) { return t.dead; });
    for (Completion& c : done) {
        // Checked at sending time, because an earlier completion in this same loop may have
        // destroyed the target.
        if (c.then) c.then();
        else if (GameObject* g = c.target.get(); g && !g->isDestroying()) g->SendMessage(c.operation, c.arg);
    }
}

// Builds the whole tween in a local first and touches the list only at the end. A parameter of the
// wrong type is warned about and leaves its setting as it was.
void start(TweenKind kind, GameObject* obj, const TweenParams& params, std::function<void()> then = {}) {
    const char* what = kind == TweenKind::Move ? "moveTo" : "scaleTo";
    if (!obj) {
        Log::warn(std::string("Tween::") + what + ": the object is missing");
        return;
    }
    auto world = currentWorld();
    Engine* e = Engine::current();
    if (!world || !e) {
        Log::warn(std::string("Tween::") + what + ": no engine is running");
        return;
    }
    TweenState t;
    t.kind = kind;
    t.obj = Ref<GameObject>(obj);
    for (const TweenParam& p : params) {
        float num = 0;
        const std::string& n = p.name;
        if (n == "x" || n == "y" || n == "z") {
            // Maps "x", "y", "z" to 0, 1, 2 through their consecutive character codes.
            if (numberOf(p, num)) t.axis[n[0] - 'x'] = num;
            else badParam(p, "a number");
        } else if ((n == "position" && kind == TweenKind::Move) || (n == "scale" && kind == TweenKind::Scale)) {
            if (auto* v = std::get_if<Vec3>(&p.value)) {
                t.base = *v;
                // The vector and object forms cancel each other, so the last one given wins.
                t.hasBaseObject = false;
            } else if (auto* r = std::get_if<Ref<GameObject>>(&p.value)) {
                t.base.reset();
                t.baseObject = *r;
                t.hasBaseObject = true;
            } else {
                badParam(p, "a vector or an object");
            }
        } else if (n == "islocal") {
            if (auto* b = std::get_if<bool>(&p.value)) t.local = *b;
            else badParam(p, "true or false");
        } else if (n == "ignoretimescale") {
            if (auto* b = std::get_if<bool>(&p.value)) t.unscaled = *b;
            else badParam(p, "true or false");
        } else if (n == "time") {
            // A negative time becomes 0, so the tween lands on its target in the first update
            // after its delay.
            if (numberOf(p, num)) t.duration = num < 0 ? 0 : num;
            else badParam(p, "a number");
        } else if (n == "delay") {
            if (numberOf(p, num)) t.delay = num < 0 ? 0 : num;
            else badParam(p, "a number");
        } else if (n == "easetype") {
            if (auto* s = std::get_if<std::string>(&p.value)) {
                int type = defaultEase;
                if (easeTypeFromName(*s, type)) t.ease = type;
                else Log::warn("tween parameter \"easetype\": unknown curve \"" + *s + "\"; easeOutExpo is used");
            } else if (numberOf(p, num)) {
                // A fraction is cut off: 2.9 selects curve 2.
                t.ease = static_cast<int>(num);
            } else {
                badParam(p, "a curve number or name");
            }
        } else if (n == "oncomplete") {
            if (auto* s = std::get_if<std::string>(&p.value)) t.onComplete = *s;
            else badParam(p, "an operation name");
        } else if (n == "oncompletetarget") {
            if (auto* r = std::get_if<Ref<GameObject>>(&p.value)) {
                t.completeTarget = *r;
                t.hasCompleteTarget = true;
            } else {
                badParam(p, "an object");
            }
        } else if (n == "oncompleteparams") {
            if (auto* s = std::get_if<std::string>(&p.value)) t.completeArg = OpArg::of(*s);
            else if (auto* i = std::get_if<int>(&p.value)) t.completeArg = OpArg::of(*i);
            else if (auto* f = std::get_if<float>(&p.value)) t.completeArg = OpArg::of(*f);
            else if (auto* b = std::get_if<bool>(&p.value)) t.completeArg = OpArg::of(std::string(*b ? "true" : "false"));
            else badParam(p, "a text or a number");
        }
        // Any other name is not a parameter of these tweens and is ignored.
    }
    t.then = std::move(then);
    // Read after the loop because "ignoretimescale" may stand anywhere in the list and decides
    // which clock applies.
    t.created = clockOf(*e, t.unscaled);
    // Runs before the new tween is added, or it would mark that one too. The replaced tween loses
    // its completion; a tween of the other kind on the same object carries on.
    for (TweenState& old : world->tweens)
        if (!old.dead && old.kind == kind && old.obj.handle() == t.obj.handle()) old.dead = true;
    world->tweens.push_back(std::move(t));
}

}  // namespace

void Tween::moveTo(GameObject* obj, const TweenParams& params) { start(TweenKind::Move, obj, params); }
void Tween::moveTo(GameObject* obj, const TweenParams& params, std::function<void()> then) {
    start(TweenKind::Move, obj, params, std::move(then));
}
void Tween::scaleTo(GameObject* obj, const TweenParams& params) { start(TweenKind::Scale, obj, params); }

// Only marks the tweens, of both kinds; the object keeps the value last applied and the next
// update removes the entries.
void Tween::stop(GameObject* obj) {
    auto world = currentWorld();
    if (!world || !obj) return;
    for (TweenState& t : world->tweens)
        if (t.obj.handle() == obj->handle()) t.dead = true;
}

std::size_t Tween::count() {
    auto world = currentWorld();
    if (!world) return 0;
    std::size_t n = 0;
    // The `t.obj` test leaves out tweens whose object is gone but which update has not yet swept.
    for (const TweenState& t : world->tweens)
        if (!t.dead && t.obj) ++n;
    return n;
}

std::size_t Tween::count(const GameObject* obj) {
    auto world = currentWorld();
    if (!world || !obj) return 0;
    std::size_t n = 0;
    for (const TweenState& t : world->tweens)
        if (!t.dead && t.obj && t.obj.handle() == obj->handle()) ++n;
    return n;
}

bool Tween::isTweening(const GameObject* obj, TweenKind kind) {
    auto world = currentWorld();
    if (!world || !obj) return false;
    for (const TweenState& t : world->tweens)
        if (!t.dead && t.kind == kind && t.obj && t.obj.handle() == obj->handle()) return true;
    return false;
}

// The hook's captured shared pointer is the world's lasting owner, so the world lives as long as
// the hook does. Entries of worlds already gone are cleared here, and an engine at a reused
// address replaces the old entry.
ZV_ENGINE_MODULE(tweens) {
    auto world = std::make_shared<TweenWorld>();
    std::erase_if(worlds(), [](const auto& kv) { return kv.second.expired(); });
    worlds()[&e] = world;
    Engine* engine = &e;
    e.addHook(Phase::Tweens, "tweens", [world, engine] { world->update(*engine); });
}

}  // namespace engine
