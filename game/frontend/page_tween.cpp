// Page tweens: every element's tween starts in the same call; delays stagger them.
#include "game/frontend/page_tween.h"

#include "engine/anim/animator.h"
#include "engine/input/input.h"
#include "engine/platform/log.h"
#include "engine/tween/tween.h"

namespace game {

using engine::Tween;
using engine::TweenParams;

namespace {
// The flag is "In" with a capital, unlike the "in" of newmenu, and the animator's parameter must
// match it. An element without an object or an Animator is passed over.
void setIn(const engine::Ref<engine::GameObject>& obj, bool on) {
    engine::GameObject* g = obj.get();
    if (!g) return;
    if (auto* a = g->getComponent<engine::Animator>()) a->SetBool("In", on);
}

// With "islocal" set the target is relative to the parent, so {0, 0, 0} means the parent's origin
// and not the world's.
void moveLocal(engine::GameObject* g, engine::Vec3 to, float time, float delay, engine::EaseType ease) {
    Tween::moveTo(g, TweenParams{{"x", to.x}, {"y", to.y}, {"z", to.z}, {"islocal", true}, {"time", time},
                                 {"delay", delay}, {"easetype", ease}});
}
}  // namespace

// Gives the local position an element slides out to. With a custom distance of 500, left gives
// {-500, 0, 0} and up gives {0, 500, 0}; a negative distance reverses the side.
engine::Vec3 TweenComponentDetail::GetDirection() const {
    float d = useCustomDirection ? customDirection : static_cast<float>(defaultDirection);
    switch (tweenDirection) {
        case TweenDirection::left: return {-d, 0, 0};
        case TweenDirection::right: return {d, 0, 0};
        case TweenDirection::up: return {0, d, 0};
        case TweenDirection::down: return {0, -d, 0};
    }
    // Reached only if the stored direction is none of the four named values; it then counts as
    // left.
    return {-d, 0, 0};
}

// Brings one element in by its type. Scaling ends at full size and moving ends at the local
// origin, so a sliding element has to be laid out with its resting place at its parent's origin.
// The animator type uses neither the time nor the delays set here, as its motion comes from the
// animator itself.
void TweenComponentDetail::OnTween() const {
    engine::GameObject* g = tweenObj.get();
    switch (tweenType) {
        case TweenType::animator: setIn(tweenObj, true); break;
        case TweenType::scaleTo:
            if (g)
                Tween::scaleTo(g, TweenParams{{"x", 1.0f}, {"y", 1.0f}, {"z", 1.0f}, {"islocal", true},
                                              {"time", time}, {"delay", inDelay}, {"easetype", kEaseInCirc}});
            break;
        case TweenType::moveTo:
            if (g) moveLocal(g, {0, 0, 0}, time, inDelay, kEaseInCirc);
            break;
    }
}

// The reverse of OnTween: scaling shrinks to zero and sliding goes to the offset from
// GetDirection. Nothing is switched off afterwards.
void TweenComponentDetail::OnDeTween() const {
    engine::GameObject* g = tweenObj.get();
    switch (tweenType) {
        case TweenType::animator: setIn(tweenObj, false); break;
        case TweenType::scaleTo:
            if (g)
                Tween::scaleTo(g, TweenParams{{"x", 0.0f}, {"y", 0.0f}, {"z", 0.0f}, {"islocal", true},
                                              {"time", time}, {"delay", outDelay}, {"easetype", kEaseInCirc}});
            break;
        case TweenType::moveTo:
            // A sliding element leaves at once; the out delay is for scaling elements only.
            if (g) moveLocal(g, GetDirection(), time, 0, kEaseInCirc);
            break;
    }
}

void PageTween::TweenPage() {
    for (const TweenComponentDetail& d : tweeContents) {
        // The page's object is switched on before its elements start to tween. This happens inside
        // the loop, so a page with an empty list is not activated at all.
        gameObject()->SetActive(true);
        d.OnTween();
        // For elements that start out inactive: they are switched on when their own in delay is
        // over, the moment their tween is due to begin.
        if (d.enableOnTween) startRoutine(EnableTweenObj(d.tweenObj, d.inDelay), "EnableTweenObj");
    }
}

// Leaves the page's object active, because the out tweens still have to play on it.
void PageTween::DeTweenPage() {
    for (const TweenComponentDetail& d : tweeContents) d.OnDeTween();
}

// The reference is held by value across the wait and resolved only afterwards, so an object that
// has gone in the meantime is skipped.
engine::Routine PageTween::EnableTweenObj(engine::Ref<engine::GameObject> tweenObj, float inDelay) {
    co_await engine::WaitForSeconds{inDelay};
    if (engine::GameObject* g = tweenObj.get()) g->SetActive(true);
}

// Moves the scan object once when the scene starts, after a 0.6 s delay.
void PanelTween::Start() {
    if (engine::GameObject* g = scan.get()) moveLocal(g, {-1, 0, 1}, 0.25f, 0.6f, kSpring);
    if (engine::Button* b = MoveTo.get()) b->addListener("PanelTween", "", [] {});
}

void PanelTween1::Update() {
    if (engine::Input::getKeyDown("a")) MoveToExample();
}

void PanelTween1::MoveToExample() {
    engine::Log::debug("Move To Example Function Calling");
    if (engine::GameObject* g = movebutton.get()) moveLocal(g, {0, 0, 1}, 0.25f, 0, kSpring);
}
// Brings the play panel to its parent's origin; backbutt is the counterpart that sends it off
// again.
void PanelTween1::play() {
    engine::Log::debug("play menu callin");
    if (engine::GameObject* g = playmenu.get()) moveLocal(g, {0, 0, 0}, 0.2f, 0.1f, kSpring);
}
// Same motion as optionButt on another panel: a 0.5 s delay, then 0.4 s of travel.
void PanelTween1::StoreButt() {
    engine::Log::debug("store menu callin");
    if (engine::GameObject* g = storemenu.get()) moveLocal(g, {0, 0, 0}, 0.4f, 0.5f, kSpring);
}
void PanelTween1::optionButt() {
    engine::Log::debug("store menu callin");
    if (engine::GameObject* g = Optionmenu.get()) moveLocal(g, {0, 0, 0}, 0.4f, 0.5f, kSpring);
}
// An x of 2699 puts the play panel far to the right of its resting place at 0. It moves without
// delay and in half the time play takes.
void PanelTween1::backbutt() {
    if (engine::GameObject* g = playmenu.get()) moveLocal(g, {2699, 0, 0}, 0.1f, 0, kSpring);
}

void PanelTween2::Start() {
    engine::Button* b = MoveTo.get();
    if (!b) return;
    // The click handler keeps a reference to the object instead of a raw pointer and tests it at
    // each click.
    engine::Ref<engine::GameObject> self(gameObject());
    // Passes exactly these three parameters; the tween layer ignores the two names it does not know.
    b->addListener("PanelTween2", "", [self] {
        if (engine::GameObject* g = self.get())
            Tween::moveTo(g, TweenParams{{"Movement", engine::Vec3{22, 1, 0}}, {"time", 2.0f}, {"eastype", kLinear}});
    });
}

// These names tie the enum values to text, so a new tween type needs an entry here as well as a
// case in both OnTween and OnDeTween.
ZV_ENUM(TweenType, {{"moveTo", TweenType::moveTo}, {"scaleTo", TweenType::scaleTo}, {"animator", TweenType::animator}});
ZV_ENUM(TweenDirection, {{"left", TweenDirection::left},
                         {"right", TweenDirection::right},
                         {"up", TweenDirection::up},
                         {"down", TweenDirection::down}});

// Registers the per-element settings, which lets each entry of tweeContents carry its own type,
// delays and distance.
ZV_RECORD(TweenComponentDetail) {
    r.field("tweenObj", &TweenComponentDetail::tweenObj);
    r.field("tweenType", &TweenComponentDetail::tweenType);
    r.field("tweenDirection", &TweenComponentDetail::tweenDirection);
    r.field("enableOnTween", &TweenComponentDetail::enableOnTween);
    r.field("inDelay", &TweenComponentDetail::inDelay);
    r.field("outDelay", &TweenComponentDetail::outDelay);
    r.field("time", &TweenComponentDetail::time);
    r.field("useCustomDirection", &TweenComponentDetail::useCustomDirection);
    r.field("customDirection", &TweenComponentDetail::customDirection);
    r.field("defaultDirection", &TweenComponentDetail::defaultDirection);
}

ZV_TYPE(PageTween, engine::Behaviour) {
    t.field("tweeContents", &PageTween::tweeContents);
    t.op("TweenPage", &PageTween::TweenPage);
    t.op("DeTweenPage", &PageTween::DeTweenPage);
}

ZV_TYPE(PanelTween, engine::Behaviour) {
    t.field("scan", &PanelTween::scan);
    t.field("MoveTo", &PanelTween::MoveTo);
    t.clickLabel("PanelTween");
}

ZV_TYPE(PanelTween1, engine::Behaviour) {
    t.field("movebutton", &PanelTween1::movebutton);
    t.field("playmenu", &PanelTween1::playmenu);
    t.field("storemenu", &PanelTween1::storemenu);
    t.field("Optionmenu", &PanelTween1::Optionmenu);
    t.op("MoveToExample", &PanelTween1::MoveToExample);
    t.op("play", &PanelTween1::play);
    t.op("StoreButt", &PanelTween1::StoreButt);
    t.op("optionButt", &PanelTween1::optionButt);
    t.op("backbutt", &PanelTween1::backbutt);
}

ZV_TYPE(PanelTween2, engine::Behaviour) {
    t.field("MoveTo", &PanelTween2::MoveTo);
    t.clickLabel("PanelTween2");
}

}  // namespace game
