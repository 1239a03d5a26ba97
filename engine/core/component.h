// Component: a piece of behaviour or data on one GameObject, with the engine's lifecycle hooks.
// The lifecycle is kept in a few flags per component (awake, started, destroying, and whether
// OnEnable ran, so OnEnable/OnDisable always pair). Per-frame hooks are opt-in: the engine only
// walks components whose type overrides Update/FixedUpdate/LateUpdate.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/routine/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

enum HookBits : unsigned { HookUpdate = 1, HookFixedUpdate = 2, HookLateUpdate = 4 };

// Tells one typed delayed call from another: one per operation (see Component::invoke<Op>).
struct InvokeKey {
    const void* id = nullptr;
    bool operator==(const InvokeKey&) const = default;
};

namespace detail {
template <class M>
struct MemberClass;
template <class T, class R>
struct MemberClass<R (T::*)()> {
    using type = T;
};
template <auto Op>
inline constexpr char invokeKeyOf = 0;
}  // namespace detail

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);  // copies field values only, never lifecycle or owner
    Component& operator=(const Component&) = delete;
    ~Component() override;

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool compareTag(std::string_view t) const;
    const TypeInfo* typeInfo() const;  // null for unregistered (test-only) types

    // The `enabled` flag as scene files set it; setEnabled() also runs OnEnable/OnDisable.
    bool enabled = true;
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool isAwake() const { return awake_; }
    bool isDestroying() const { return destroying_; }

    // Hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(Collision&) {}
    virtual void OnCollisionStay(Collision&) {}
    virtual void OnCollisionExit(Collision&) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationPause(bool) {}

    // Routines: start runs the routine at once up to its first wait.
    RoutineHandle startRoutine(Routine routine, std::string name = {});
    void stopRoutine(const RoutineHandle& handle);
    void stopAllRoutines();

    // Delayed calls of a named operation (never in the frame that scheduled them).
    void invoke(float seconds, const std::string& operation, OpArg arg = {});
    void invoke(float seconds, std::function<void()> fn);
    void cancelInvoke();
    void cancelInvoke(const std::string& operation);
    bool isInvoking(const std::string& operation) const;
    // The typed form for a component's calls to itself: invoke<&T::Op>(seconds) runs Op later,
    // isInvoking<&T::Op>() and cancelInvoke<&T::Op>() find it again; a misspelt name does not
    // compile. Names stay for what scene files and scripts name.
    template <auto Op>
    void invoke(float seconds) {
        using T = typename detail::MemberClass<decltype(Op)>::type;
        invoke(seconds, InvokeKey{&detail::invokeKeyOf<Op>}, [this] { (static_cast<T*>(this)->*Op)(); });
    }
    template <auto Op>
    void cancelInvoke() {
        cancelInvoke(InvokeKey{&detail::invokeKeyOf<Op>});
    }
    template <auto Op>
    bool isInvoking() const {
        return isInvoking(InvokeKey{&detail::invokeKeyOf<Op>});
    }
    void invoke(float seconds, InvokeKey key, std::function<void()> fn);
    void cancelInvoke(InvokeKey key);
    bool isInvoking(InvokeKey key) const;

    // Call an operation of this component by name; false when the type has no such operation.
    bool callOperation(const std::string& operation, const OpArg& arg = {});

    template <class T>
    T* getComponent() const;

private:
    friend class GameObject;
    friend class Engine;
    template <class T>
    friend void setHookMask(Component* c);

    GameObject* owner_ = nullptr;
    unsigned hookMask_ = 0;
    bool awake_ = false;
    bool started_ = false;
    bool enabledState_ = false;  // OnEnable ran and OnDisable has not
    bool queuedForStart_ = false;
    bool destroying_ = false;
    mutable const TypeInfo* type_ = nullptr;
    mutable bool typeLooked_ = false;
};

// Behaviour is the base of the game's scripts.
class Behaviour : public Component {};

template <class T>
constexpr unsigned hookMaskOf() {
    unsigned m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= HookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= HookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= HookLateUpdate;
    return m;
}

template <class T>
void setHookMask(Component* c) {
    c->hookMask_ = hookMaskOf<T>();
}

namespace detail {
template <class T>
T* createComponent() {
    T* c = new T();
    setHookMask<T>(c);
    return c;
}
template <class T>
void fillFactory(TypeInfo& info) {
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.create = []() -> Component* { return createComponent<T>(); };
    }
    if constexpr (!std::is_abstract_v<T> && std::is_copy_constructible_v<T>) {
        info.clone = [](const Component& c) -> Component* { return new T(static_cast<const T&>(c)); };
    }
}
}  // namespace detail

}  // namespace engine

// getComponent<T>() is defined with GameObject; include it here so every user of a component
// sees the definition (otherwise the template would fail only at link time).
#include "engine/core/game_object.h"
