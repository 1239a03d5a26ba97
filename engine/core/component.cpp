// Component basics: enabling, names, routines and delayed calls forwarded to the engine.
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/log.h"

namespace engine {

// The hook mask has to be copied because a clone is made by the copy constructor and never passes
// through setHookMask(); without it the copy's Update would not run. Owner and lifecycle flags
// keep their defaults.
Component::Component(const Component& other) : Object(other), enabled(other.enabled), hookMask_(other.hookMask_) {}

Component::~Component() = default;

// Unlike name() and tag(), this needs an owner: calling it on a component not yet attached
// dereferences null.
Transform& Component::transform() const { return owner_->transform; }

const std::string& Component::name() const {
    static const std::string none;
    return owner_ ? owner_->name : none;
}

const std::string& Component::tag() const {
    static const std::string none;
    return owner_ ? owner_->tag : none;
}

bool Component::compareTag(std::string_view t) const { return owner_ && owner_->tag == t; }

const TypeInfo* Component::typeInfo() const {
    // A failed lookup is remembered too, which is why a separate flag exists: a null type_ alone
    // could not tell "not found" from "not looked up".
    if (!typeLooked_) {
        type_ = Registry::find(std::type_index(typeid(*this)));
        typeLooked_ = true;
    }
    return type_;
}

void Component::setEnabled(bool on) {
    if (enabled == on) return;
    enabled = on;
    Engine* e = Engine::current();
    // On a sleeping or inactive object only the flag changes; enableComponent() reads it when the
    // object wakes.
    if (!e || !awake_ || !owner_ || !owner_->activeInHierarchy()) return;
    if (on) e->enableComponent(this);
    else e->disableComponent(this);
}

// Reads the state the engine set, not the `enabled` flag, so it is false while the object is
// inactive.
bool Component::isActiveAndEnabled() const { return enabledState_ && !destroying_; }

RoutineHandle Component::startRoutine(Routine routine, std::string name) {
    Engine* e = Engine::current();
    if (!e) return {};
    // Deactivating an object stops its routines, so one started on an inactive object is refused
    // with an empty handle.
    if (!owner_ || !owner_->activeInHierarchy() || destroying_) {
        Log::warn("routine \"" + name + "\" not started: \"" + this->name() + "\" is inactive");
        return {};
    }
    return e->routines().start(this, std::move(routine), std::move(name));
}

void Component::stopRoutine(const RoutineHandle& handle) {
    if (Engine* e = Engine::current()) e->routines().stop(handle);
}

void Component::stopAllRoutines() {
    if (Engine* e = Engine::current()) e->routines().stopAllOf(this);
}

void Component::invoke(float seconds, const std::string& operation, OpArg arg) {
    if (Engine* e = Engine::current()) e->invoke(this, seconds, operation, std::move(arg));
}

void Component::invoke(float seconds, std::function<void()> fn) {
    if (Engine* e = Engine::current()) e->invoke(this, seconds, std::move(fn));
}

void Component::cancelInvoke() {
    // A null operation means every delayed call of this component, typed ones included.
    if (Engine* e = Engine::current()) e->cancelInvoke(this, nullptr);
}

void Component::cancelInvoke(const std::string& operation) {
    if (Engine* e = Engine::current()) e->cancelInvoke(this, &operation);
}

bool Component::isInvoking(const std::string& operation) const {
    Engine* e = Engine::current();
    return e && e->isInvoking(this, operation);
}

void Component::invoke(float seconds, InvokeKey key, std::function<void()> fn) {
    if (Engine* e = Engine::current()) e->invoke(this, seconds, std::move(fn), key);
}

void Component::cancelInvoke(InvokeKey key) {
    if (Engine* e = Engine::current()) e->cancelInvoke(this, key);
}

bool Component::isInvoking(InvokeKey key) const {
    Engine* e = Engine::current();
    return e && e->isInvoking(this, key);
}

bool Component::callOperation(const std::string& operation, const OpArg& arg) {
    const TypeInfo* ti = typeInfo();
    // An unregistered type and an unknown name both give false, which runInvokes() reports as a
    // warning.
    const OpInfo* op = ti ? ti->findOp(operation) : nullptr;
    if (!op) return false;
    op->call(this, arg);
    return true;
}

}  // namespace engine
