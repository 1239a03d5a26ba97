// Physics value types and queries: contact data handed to OnCollision*, ray-cast hits, force
// modes, and the class-wide queries (ray casts, gravity) on the running engine's physics world.
// Depends on core (math, Ref) only; the Bullet world behind it lives in physics_world.h.
#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

enum class ForceMode {
    Force,           // continuous: newtons, integrated over the step
    Acceleration,    // continuous, ignoring mass
    Impulse,         // at once: newton-seconds
    VelocityChange,  // at once, ignoring mass
};

struct ContactPoint {
    Vec3 point{};
    Vec3 normal{};           // points from the other collider towards this one
    float separation = 0;    // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a collision hook receives. Everything describes the other side, as seen from the receiver;
// pointers are valid during the call only.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's rigid body, null when it has none
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Vec3 relativeVelocity{};         // other's velocity minus ours at the contact
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& getContact(int i) const { return contacts[static_cast<std::size_t>(i)]; }
};

struct RaycastHit {
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    Transform* transform() const;
};

// State that a copied component must not share with its original (Bullet objects, caches):
// a copy starts empty.
template <class T>
struct NotCopied {
    T value{};
    NotCopied() = default;
    NotCopied(const NotCopied&) {}
    NotCopied& operator=(const NotCopied&) { return *this; }
    T* operator->() { return &value; }
    const T* operator->() const { return &value; }
};

class Physics {
public:
    static constexpr float defaultGravityY = -9.81f;
    // Nearest solid collider along the ray (triggers only when asked). False without a world.
    // `ignore` skips one body; `ignoreTree` skips the colliders on that object and below it.
    static bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e6f,
                        bool hitTriggers = false, const Rigidbody* ignore = nullptr, const GameObject* ignoreTree = nullptr);
    static bool raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e6f);
    static Vec3 gravity();
    static void setGravity(Vec3 g);
    // Fixed steps simulated in the current world since it was made (tests, benchmarks).
    static long stepCount();
};

}  // namespace engine
