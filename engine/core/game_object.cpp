// GameObject activation, hierarchy queries, messages; Transform world/local conversions.
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/platform/log.h"

namespace engine {

// Implements the scene graph: switching objects on and off, finding components and children,
// sending named operations, and converting between local and world poses. Ownership runs down the
// tree through vectors of unique_ptr, while parent_ points back up for the walks towards the root.
// World poses are worked out from the local ones on every call, so nothing has to be refreshed
// when a parent moves. Changes of the effective active state are passed on to the current Engine,
// unless it is still building.
GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (!g->active_) return false;
    return true;
}

void GameObject::SetActive(bool on) {
    if (active_ == on) return;
    // The effective state is taken before and after the flag changes. Under an inactive parent the
    // flag can change while the effective state stays false, and then neither wakeTree nor
    // sleepTree runs.
    bool was = activeInHierarchy();
    active_ = on;
    bool now = activeInHierarchy();
    Engine* e = Engine::current();
    if (!e || e->building() || destroying_) return;
    if (!was && now) e->wakeTree(this);
    else if (was && !now) e->sleepTree(this);
}

Component* GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    Engine* e = Engine::current();
    // Waking comes last, when the component has its owner and its place in components_. The raw
    // pointer survives growth of the vector, which moves the unique_ptrs and not the components.
    if (e && !e->building() && !destroying_ && activeInHierarchy()) e->wakeComponent(raw);
    return raw;
}

Component* GameObject::addComponent(const TypeInfo* type) {
    if (!type || !type->create) return nullptr;
    return attach(std::unique_ptr<Component>(type->create()));
}

Component* GameObject::getComponent(const TypeInfo* type) const {
    for (auto& c : components_) {
        if (c->isDestroying()) continue;
        const TypeInfo* t = c->typeInfo();
        if (t && t->isA(type)) return c.get();
    }
    return nullptr;
}

// Follows one name at a time: for "a/b" the head is "a", two characters are dropped, and "b" is
// looked up in that child. An empty path gives this object. The first child with a matching name
// is taken without trying later namesakes, and inactive children are found too.
GameObject* GameObject::findChild(std::string_view p) const {
    const GameObject* g = this;
    while (!p.empty()) {
        auto slash = p.find('/');
        std::string_view head = p.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& ch : g->children_)
            if (!ch->destroying_ && ch->name == head) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        g = next;
        if (slash == std::string_view::npos) break;
        p.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(g);
}

std::string GameObject::path() const {
    std::string out = name;
    for (const GameObject* g = parent_; g; g = g->parent_) out = g->name + "/" + out;
    return out;
}

void GameObject::SendMessage(const std::string& operation, const OpArg& arg) {
    // Works on a snapshot of Refs, since an operation may add or destroy components and so change
    // components_. A component destroyed by an earlier one reads as null and is skipped.
    std::vector<Ref<Component>> comps;
    for (auto& c : components_) comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.get(); c && !c->isDestroying()) c->callOperation(operation, arg);
}

void GameObject::BroadcastMessage(const std::string& operation, const OpArg& arg) {
    // The operation may destroy this object; the Ref shows that before children_ is touched.
    Ref<Object> self(this);
    SendMessage(operation, arg);
    if (!self) return;
    std::vector<Ref<Object>> kids;
    for (auto& ch : children_) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (auto* g = static_cast<GameObject*>(k.get())) g->BroadcastMessage(operation, arg);
}

// ---- Transform ---------------------------------------------------------------------------------

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform : nullptr; }
std::size_t Transform::childCount() const { return owner_->children_.size(); }
Transform* Transform::child(std::size_t i) const {
    return i < owner_->children_.size() ? &owner_->children_[i]->transform : nullptr;
}

// A transform counts as its own child, which lets setParent refuse the object itself and its
// descendants with one test.
bool Transform::isChildOf(const Transform* t) const {
    for (const Transform* p = this; p; p = p->parent())
        if (p == t) return true;
    return false;
}

Transform* Transform::find(std::string_view path) const {
    GameObject* g = owner_->findChild(path);
    return g ? &g->transform : nullptr;
}

Vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->transformPoint(localPosition) : localPosition;
}

Quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? (p->rotation() * localRotation).normalized() : localRotation;
}

// Multiplies the scales axis by axis and ignores the rotations between levels, so the skew of
// turned, unevenly scaled parents is not represented.
Vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale().scaled(localScale) : localScale;
}

Vec3 Transform::transformPoint(Vec3 local) const { return position() + rotation() * local.scaled(lossyScale()); }

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 s = lossyScale();
    Vec3 d = rotation().inverse() * (world - position());
    // An axis scaled to zero has no inverse; its coordinate becomes 0 instead of infinity or NaN.
    auto safe = [](float v, float k) { return std::fabs(k) > 1e-12f ? v / k : 0.0f; };
    return {safe(d.x, s.x), safe(d.y, s.y), safe(d.z, s.z)};
}

void Transform::setPosition(Vec3 world) {
    const Transform* p = parent();
    localPosition = p ? p->inverseTransformPoint(world) : world;
}

void Transform::setRotation(Quat world) {
    const Transform* p = parent();
    localRotation = p ? (p->rotation().inverse() * world).normalized() : world.normalized();
}

// A local move is turned by the rotation but not scaled: after a 90 degree yaw, (0, 0, 1) moves
// the object one world unit along +x.
void Transform::translate(Vec3 d, bool worldSpace) {
    if (worldSpace) setPosition(position() + d);
    else setPosition(position() + rotation() * d);
}

void Transform::rotate(Vec3 e, bool worldSpace) {
    // Quaternion products apply the right factor first, so a world turn goes on the left and a
    // local turn on the right.
    Quat q = Quat::euler(e);
    if (worldSpace) setRotation(q * rotation());
    else localRotation = (localRotation * q).normalized();
}

void Transform::lookAt(Vec3 target, Vec3 up) {
    Vec3 f = target - position();
    // This is a squared length: a target nearer than 1e-6 gives no direction and leaves the
    // rotation as it is.
    if (f.sqrLength() < 1e-12f) return;
    setRotation(Quat::lookRotation(f, up));
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    GameObject* g = owner_;
    GameObject* np = newParent ? newParent->owner_ : nullptr;
    if (np == g->parent_) return;
    if (np && newParent->isChildOf(this)) {
        Log::error("cannot parent \"" + g->name + "\" under its own child");
        return;
    }
    Engine* e = Engine::current();
    // Pose and active state are read before the links change, because both depend on the parent
    // chain.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool wasActive = g->activeInHierarchy();
    std::unique_ptr<GameObject> self;
    auto& from = g->parent_ ? g->parent_->children_ : (e ? const_cast<std::vector<std::unique_ptr<GameObject>>&>(e->roots()) : g->children_);
    auto it = std::find_if(from.begin(), from.end(), [g](auto& p) { return p.get() == g; });
    if (it == from.end()) return;
    // Ownership is taken out before the erase; erasing a filled unique_ptr would destroy the
    // object being moved.
    self = std::move(*it);
    from.erase(it);
    if (np) {
        g->parent_ = np;
        np->children_.push_back(std::move(self));
    } else if (e) {
        g->parent_ = nullptr;
        e->adopt(std::move(self), nullptr, false);
    }
    if (worldPositionStays) {
        // Both setters convert through parent(), so the new link must be in place by now.
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = np ? np->transform.lossyScale() : Vec3::one();
        // Local scale is world scale over parent scale: 2 under a parent of 4 gives 0.5. Where the
        // parent's scale is zero, the world value is used as the local one.
        auto safe = [](float v, float k) { return std::fabs(k) > 1e-12f ? v / k : v; };
        localScale = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
    }
    bool nowActive = g->activeInHierarchy();
    if (e && !e->building()) {
        if (!wasActive && nowActive) e->wakeTree(g);
        else if (wasActive && !nowActive) e->sleepTree(g);
    }
}

}  // namespace engine
