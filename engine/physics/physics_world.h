// The physics world of the running scene, on Bullet (btDiscreteDynamicsWorld).
//
// One per engine, made on the first collider or rigid body; each scene load starts a fresh Bullet
// world (so a reloaded level replays exactly), into which the bodies of objects that survive the
// load are moved with their velocities. Each fixed step (the engine's FixedStep hook, 0.02 s of
// game time, none at time scale 0):
//   1. build what was registered since the last step; apply field changes and Transform moves
//      (kinematic bodies, moved static colliders, triggers riding on bodies, teleported bodies);
//   2. one Bullet step;
//   3. write dynamic bodies back to their Transforms and velocity fields;
//   4. collect the touching collider pairs, de-duplicated and sorted, derive enter/stay/exit from
//      the previous step's set, and dispatch (both sides; each collider's own object, then its
//      rigid body's object when that is another one).
// Every Bullet object carries its slot as user pointer (compound children by child index), so a
// contact maps back to the two colliders. Nothing here reads a clock or iterates by address:
// runs with the same inputs give bit-identical poses.
// Depends on Bullet, core, collider.h, rigidbody.h.
#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {

class Engine;
struct BodySlot;

struct Pose {
    Vec3 position{};
    Quat rotation{};
    bool operator==(const Pose&) const = default;
};

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform toBt(const Pose& p) { return btTransform(toBt(p.rotation), toBt(p.position)); }

// World pose and scale of a Transform in one walk (the same arithmetic as Transform::position()).
void worldPoseOf(const Transform& t, Pose& pose, Vec3& scale);
// Pose and scale of `t` in the unscaled frame of its ancestor `top` (t itself when t == top).
void relativePoseOf(const Transform& t, const Transform& top, Pose& pose, Vec3& scale);

struct ColliderSlot {
    Collider* collider = nullptr;
    std::uint64_t serial = 0;
    BodySlot* body = nullptr;                     // attached body, null for static
    ShapeDesc desc;
    Vec3 scale{1, 1, 1};
    Vec3 center{};
    bool trigger = false;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;    // own object (static or trigger); null in a compound
    int childIndex = -1;
    Pose pose;                                    // Transform pose last pushed to Bullet
    bool inWorld = false;
    bool built = false;
    bool badPoseLogged = false;
};

struct BodySlot {
    Rigidbody* rb = nullptr;
    std::uint64_t serial = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderSlot*> solids;            // compound children, in child order
    std::vector<ColliderSlot*> triggers;          // triggers riding on the body
    bool shapeDirty = true;
    bool inWorld = false;
    bool built = false;
    // What was last applied to Bullet, to spot field changes.
    float mass = 0;
    bool kinematic = false, gravity = true;
    unsigned freezeBits = 0;
    float drag = -1, angularDrag = -1;
    bool ccd = false;
    Vec3 com{};
    Vec3 velocity{}, angularVelocity{};
    Pose pose;                                    // Transform pose as read back after the last write
    Pose lastGood;                                // last finite body pose
    Vec3 preVelocity{}, preAngular{}, preCenter{};  // before the last step
    bool badLogged = false;
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;

    // The world of that engine, made on demand; null when the physics module is not installed.
    static PhysicsWorld* of(Engine& engine);
    static PhysicsWorld* current();              // of Engine::current()
    static PhysicsWorld* existing();             // current() without making one

    void step(float dt);
    // Builds what is pending and pushes Transform moves, so queries between steps see the scene.
    void syncForQueries();
    // A fresh Bullet world at the next step (scene loads).
    void requestReset() { resetPending_ = true; }

    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, bool hitTriggers,
                 const Rigidbody* ignore, const GameObject* ignoreTree = nullptr);
    // Nearest solid hit on the segment, skipping triggers and one body; for wheel rays.
    bool rayTestSolid(const btVector3& from, const btVector3& to, const btCollisionObject* ignore,
                      btVector3& point, btVector3& normal, float& fraction, const btCollisionObject** hitObject);

    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);
    long stepCount() const { return steps_; }
    std::uint64_t generation() const { return generation_; }  // bumps at each fresh Bullet world

    // Kits' per-step Bullet actions (raycast vehicles); kept across fresh worlds.
    // An action tied to a body leaves the world when that body does; the owner sees nativeBody()
    // change and makes a new one.
    void addAction(btActionInterface* action, Rigidbody* owner = nullptr);
    void removeAction(btActionInterface* action);
    bool hasAction(const btActionInterface* action) const;
    btDiscreteDynamicsWorld* native() { return dynamics_.get(); }

    // The collider a Bullet object (and compound child index) stands for; null when none.
    Collider* colliderOf(const btCollisionObject* object, int childIndex) const;
    Rigidbody* bodyOf(const btCollisionObject* object) const;
    static BodySlot* slotOf(const Rigidbody* rb) { return rb->slot_.value; }

    // Registration (colliders and bodies call these from OnEnable / OnDisable).
    void add(Collider* c);
    void remove(Collider* c);
    void add(Rigidbody* rb);
    void remove(Rigidbody* rb);
    btRigidBody* ensureBody(Rigidbody* rb);
    void detachAll();

    std::size_t colliderCount() const { return colliders_.size(); }
    std::size_t bodyCount() const { return bodies_.size(); }

private:
    struct PairState {
        std::uint64_t a = 0, b = 0;  // collider serials, a < b
        bool trigger = false;
        bool operator<(const PairState& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    struct Touch;

    void makeBulletWorld();
    void resetBulletWorld();
    void buildPending();
    void attachColliders();
    void buildCollider(ColliderSlot& s);
    void placeColliderObject(ColliderSlot& s, bool force);
    void rebuildBody(BodySlot& b);
    void applyBodyFields(BodySlot& b);
    void pushPoses();
    void pullBodies();
    void collectAndDispatch();
    void removeColliderObject(ColliderSlot& s);
    void removeBodyObject(BodySlot& b);
    std::unique_ptr<btCollisionShape> makeShape(ColliderSlot& s, bool forBody);
    btCollisionShape* sharedMesh(const std::string& name);

    Engine& engine_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::map<std::uint64_t, std::unique_ptr<ColliderSlot>> colliders_;
    std::map<std::uint64_t, std::unique_ptr<BodySlot>> bodies_;
    struct Action {
        btActionInterface* action;
        std::uint64_t owner;  // body serial, 0 for none
    };
    std::vector<Action> actions_;
    std::vector<std::unique_ptr<btCollisionShape>> shapeGraveyard_;
    std::vector<std::unique_ptr<btRigidBody>> bodyGraveyard_;
    std::vector<std::unique_ptr<btCompoundShape>> compoundGraveyard_;
    struct SharedMesh;
    std::map<std::string, std::unique_ptr<SharedMesh>> meshes_;
    std::vector<PairState> touching_;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t generation_ = 0;
    long steps_ = 0;
    bool attachDirty_ = true;
    bool resetPending_ = false;
    bool dispatching_ = false;
    Vec3 gravity_{0, Physics::defaultGravityY, 0};
};

}  // namespace engine
