// Contacts and triggers after each step (see physics_world.h): touching collider pairs collected
// from Bullet's manifolds, de-duplicated and sorted, enter/stay/exit derived from the previous
// step's set, and the callbacks delivered to both sides.
// Depends on Bullet, core (objects, components).
#include "engine/physics/physics_world_parts.h"

#include <algorithm>
#include <vector>

namespace engine {

using namespace physics_detail;

namespace {

// Contact points farther apart than this are not touching.
constexpr float TouchDistance = 0.01f;


}  // namespace

// One contact between two colliders, with a the lower serial so that a pair has the same key
// whichever way Bullet reports it. The slot pointers are used only until the events are made,
// before callbacks run.
struct PhysicsWorld::Touch {
    std::uint64_t a = 0, b = 0;
    ColliderSlot* sa = nullptr;
    ColliderSlot* sb = nullptr;
    bool trigger = false;
    std::vector<ContactPoint> points;  // as seen from a
    bool operator<(const Touch& o) const { return a != o.a ? a < o.a : b < o.b; }
};

namespace {

bool isDynamic(const ColliderSlot* s) { return s->body && !s->body->rb->isKinematic && s->body->inWorld; }

enum class EventKind { Enter, Stay, Exit };

// Velocity of a body at a world point before the step, since the solver has already changed the
// current one. It is the linear part plus spin cross the arm from the centre. A kinematic body
// answers through getPointVelocity; without a body the result is zero.
Vec3 preStepVelocity(Rigidbody* rb, Vec3 at) {
    BodySlot* b = rb ? PhysicsWorld::slotOf(rb) : nullptr;
    if (!b || !b->body || b->rb->isKinematic) return rb && rb->isKinematic ? rb->getPointVelocity(at) : Vec3{};
    return b->preVelocity + cross(b->preAngular, at - b->preCenter);
}

// Holds references instead of raw pointers, because a callback may destroy the objects of events
// still waiting.
struct Event {
    EventKind kind;
    bool trigger;
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    std::vector<ContactPoint> points;  // as seen from a
};

// Calls one side of an event: the components on the collider's object, then those on its body's
// object. References are tested again here because earlier callbacks may have changed the scene.
void deliver(const Event& e, bool sideA) {
    Collider* self = sideA ? e.a.get() : e.b.get();
    Collider* other = sideA ? e.b.get() : e.a.get();
    if (!self || !other || !self->isAwake() || !other->isAwake()) return;
    if (!self->gameObject() || !other->gameObject()) return;
    Rigidbody* selfBody = sideA ? e.bodyA.get() : e.bodyB.get();
    Rigidbody* otherBody = sideA ? e.bodyB.get() : e.bodyA.get();
    GameObject* targets[2] = {self->gameObject(), selfBody ? selfBody->gameObject() : nullptr};
    // Collider and body often share one object, which must not be called twice.
    if (targets[1] == targets[0]) targets[1] = nullptr;

    Collision col;
    if (!e.trigger) {
        col.collider = other;
        col.rigidbody = otherBody;
        col.gameObject = other->gameObject();
        col.transform = &other->gameObject()->transform;
        // Exit events carry no points, so the collider's own position serves as the place to
        // measure at.
        Vec3 at = e.points.empty() ? self->transform().position() : e.points.front().point;
        // The other side's velocity as seen from this one: falling at (0, -5, 0) onto a static
        // floor gives (0, 5, 0).
        col.relativeVelocity = preStepVelocity(otherBody, at) - preStepVelocity(selfBody, at);
        col.contacts.reserve(e.points.size());
        for (ContactPoint p : e.points) {
            // Points are stored as seen from a, so the normal is reversed for b.
            if (!sideA) p.normal = -p.normal;
            p.thisCollider = self;
            p.otherCollider = other;
            col.contacts.push_back(p);
        }
    }
    Ref<Collider> otherRef(other);
    for (GameObject* g : targets) {
        if (!g) continue;
        Ref<Object> gRef(g);
        // A snapshot, because a callback may add or remove components while the loop runs.
        std::vector<Ref<Component>> comps;
        comps.reserve(g->components().size());
        for (auto& c : g->components()) comps.emplace_back(c.get());
        for (auto& r : comps) {
            Component* c = r.get();
            // Stops altogether once the object or the other collider is gone; going on would use
            // dangling pointers.
            if (!gRef || !otherRef) return;
            if (!c || c->isDestroying() || !c->isAwake() || !g->activeInHierarchy()) continue;
            if (e.trigger) {
                if (e.kind == EventKind::Enter) c->OnTriggerEnter(*other);
                else if (e.kind == EventKind::Stay) c->OnTriggerStay(*other);
                else c->OnTriggerExit(*other);
            } else {
                if (e.kind == EventKind::Enter) c->OnCollisionEnter(col);
                else if (e.kind == EventKind::Stay) c->OnCollisionStay(col);
                else c->OnCollisionExit(col);
            }
        }
    }
}

}  // namespace

// Reads Bullet's manifolds after a step, reduces them to one sorted entry per collider pair,
// compares that with touching_ to get enter, stay and exit, and then runs the callbacks. The
// events are complete before the first callback, so changes made by callbacks cannot disturb the
// comparison.
void PhysicsWorld::collectAndDispatch() {
    std::vector<Touch> touches;
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // A positive distance is a gap and a negative one is penetration. Bullet keeps points
            // slightly apart, so small gaps up to the limit still count.
            if (pt.getDistance() > TouchDistance) continue;
            ColliderSlot* c0 = nullptr;
            ColliderSlot* c1 = nullptr;
            // Finds the collider behind a contact. For a body the index is the compound child,
            // which rebuildBody keeps equal to the position in solids. The entry may be null after
            // attachColliders, and the caller skips such points.
            auto slotOf = [](const btCollisionObject* o, int index) -> ColliderSlot* {
                if (o->getUserIndex() == KindCollider) return static_cast<ColliderSlot*>(o->getUserPointer());
                if (o->getUserIndex() == KindBody) {
                    auto* b = static_cast<BodySlot*>(o->getUserPointer());
                    if (index >= 0 && index < static_cast<int>(b->solids.size())) return b->solids[index];
                    if (b->solids.size() == 1) return b->solids[0];
                }
                return nullptr;
            };
            c0 = slotOf(o0, pt.m_index0);
            c1 = slotOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // A body's triggers do not report its own solid colliders.
            if (c0->body && c0->body == c1->body) continue;
            bool trigger = c0->trigger || c1->trigger;
            // A trigger pair needs a body on at least one side, a solid pair a dynamic one. A
            // kinematic body against a static collider is therefore dropped, unless one of them is
            // a trigger.
            if (trigger ? !(c0->body || c1->body) : !(isDynamic(c0) || isDynamic(c1))) continue;
            bool swap = c1->serial < c0->serial;
            Touch t;
            t.a = swap ? c1->serial : c0->serial;
            t.b = swap ? c0->serial : c1->serial;
            t.sa = swap ? c1 : c0;
            t.sb = swap ? c0 : c1;
            t.trigger = trigger;
            if (!trigger) {
                ContactPoint cp;
                Vec3 onA = fromBt(pt.getPositionWorldOnA()), onB = fromBt(pt.getPositionWorldOnB());
                cp.point = (onA + onB) * 0.5f;
                Vec3 nB = fromBt(pt.m_normalWorldOnB);  // from body1 towards body0
                // After the swap the normal points towards a in both cases.
                cp.normal = swap ? -nB : nB;
                cp.separation = pt.getDistance();
                t.points.push_back(cp);
            }
            touches.push_back(std::move(t));
        }
    }
    std::stable_sort(touches.begin(), touches.end());
    // Merge duplicates (several manifolds or points of one collider pair).
    std::vector<Touch> merged;
    for (auto& t : touches) {
        // Sorting has put equal pairs next to each other, so looking at the last entry is enough.
        if (!merged.empty() && merged.back().a == t.a && merged.back().b == t.b) {
            auto& pts = merged.back().points;
            pts.insert(pts.end(), t.points.begin(), t.points.end());
        } else {
            merged.push_back(std::move(t));
        }
    }

    std::vector<Event> events;
    std::vector<PairState> now;
    now.reserve(merged.size());
    auto makeEvent = [&](EventKind kind, bool trigger, ColliderSlot* sa, ColliderSlot* sb, std::vector<ContactPoint> pts) {
        Event e{kind, trigger, Ref<Collider>(sa->collider), Ref<Collider>(sb->collider),
                Ref<Rigidbody>(sa->body ? sa->body->rb : nullptr), Ref<Rigidbody>(sb->body ? sb->body->rb : nullptr),
                std::move(pts)};
        events.push_back(std::move(e));
    };
    std::size_t i = 0, j = 0;
    // Walks two lists sorted by (a, b). With (1,2) and (3,4) now and (1,2) and (2,5) before, it
    // gives stay for (1,2), exit for (2,5) and enter for (3,4). The new list is written in the
    // same order, ready for the next step.
    while (i < merged.size() || j < touching_.size()) {
        bool takeNew = j >= touching_.size() ||
                       (i < merged.size() && (merged[i].a < touching_[j].a ||
                                              (merged[i].a == touching_[j].a && merged[i].b < touching_[j].b)));
        bool same = i < merged.size() && j < touching_.size() && merged[i].a == touching_[j].a && merged[i].b == touching_[j].b;
        if (same) {
            Touch& t = merged[i];
            now.push_back({t.a, t.b, t.trigger});
            makeEvent(EventKind::Stay, t.trigger, t.sa, t.sb, std::move(t.points));
            ++i;
            ++j;
        } else if (takeNew) {
            Touch& t = merged[i];
            now.push_back({t.a, t.b, t.trigger});
            makeEvent(EventKind::Enter, t.trigger, t.sa, t.sb, std::move(t.points));
            ++i;
        } else {
            const PairState& p = touching_[j];
            // Old pairs are kept as serials, since their slots may be gone by now. If either
            // collider is no longer registered, no exit event is made here.
            auto ia = colliders_.find(p.a), ib = colliders_.find(p.b);
            if (ia != colliders_.end() && ib != colliders_.end())
                makeEvent(EventKind::Exit, p.trigger, ia->second.get(), ib->second.get(), {});
            ++j;
        }
    }
    // Replaced before the callbacks and before the early return, so a step without events also
    // updates the set.
    touching_ = std::move(now);
    if (events.empty()) return;
    dispatching_ = true;
    for (const Event& e : events) {
        // A collider switched off by an earlier callback of this step gets nothing more.
        if (!e.a || !e.b || !e.a->slot_.value || !e.b->slot_.value) continue;
        deliver(e, true);
        // The first side's callbacks may have switched off or destroyed either collider.
        if (!e.a || !e.b || !e.a->slot_.value || !e.b->slot_.value) continue;
        deliver(e, false);
    }
    dispatching_ = false;
}


}  // namespace engine
