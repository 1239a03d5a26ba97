// GameObject and its Transform: the scene graph.
// A parent owns its children; the engine owns the roots. Components are owned by their object.
// activeInHierarchy = the object and all its parents are active.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

// Declares the node of the scene graph and the pose it carries. A GameObject holds its Transform
// by value and owns its components and children; the Transform points back to its object and
// reaches parents and children through it, so the tree is stored once. Component lookups come in
// two forms, by C++ type through dynamic_cast and by registered TypeInfo, and both skip components
// that are being destroyed.
class GameObject;

// Stores the local pose alone; world values are computed along the parent chain when asked for,
// and the world setters convert back to local before storing.
class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    Vec3 localPosition{};
    Quat localRotation{};
    Vec3 localScale{1, 1, 1};

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;
    std::size_t childCount() const;
    Transform* child(std::size_t i) const;
    // Reparent; with worldPositionStays the world pose is kept. A null parent makes it a root.
    void setParent(Transform* parent, bool worldPositionStays = true);
    Transform* find(std::string_view path) const;  // "a/b/c" below this transform
    bool isChildOf(const Transform* t) const;

    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 lossyScale() const;
    // Recomputed from the quaternion, so the angles may differ from those that were set: a yaw of
    // -90 reads back as 270.
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
    // Writes the local rotation directly, while setEulerAngles goes through the parent's rotation
    // first.
    void setLocalEulerAngles(Vec3 e) { localRotation = Quat::euler(e); }

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    // Applies rotation without position or scale, so a direction keeps its length under scaled
    // parents.
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    void translate(Vec3 delta, bool worldSpace = false);
    void rotate(Vec3 eulerDegrees, bool worldSpace = false);
    void lookAt(Vec3 worldTarget, Vec3 up = Vec3::up());

private:
    // Used without a null check by the methods that walk the tree, so a Transform needs a real
    // owner.
    GameObject* owner_;
};

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    Transform transform{this};

    // The object's own flag; it can be true while an inactive parent keeps the object inactive.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool on);
    bool compareTag(std::string_view t) const { return tag == t; }

    // Marks a root object to survive scene loads.
    bool survivesSceneLoads = false;
    bool isDestroying() const { return destroying_; }

    template <class T>
    T* addComponent() {
        // The typed pointer is kept aside because attach takes over ownership and returns the base
        // type.
        T* c = detail::createComponent<T>();
        attach(std::unique_ptr<Component>(c));
        return c;
    }
    Component* addComponent(const TypeInfo* type);  // null when the type cannot be created
    Component* attach(std::unique_ptr<Component> c);  // wakes it when the object is live

    // A base class or interface matches as well, and the component attached first wins.
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroying()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroying()) out.push_back(t);
        return out;
    }
    // Searches depth first, the object itself before its children. Without includeInactive an
    // inactive object ends the search of its whole subtree.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // Appends to out without clearing it, so results of several calls can be gathered in one
    // vector.
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : getComponents<T>()) out.push_back(t);
        for (auto& ch : children_) ch->getComponentsInChildren<T>(out, includeInactive);
    }
    // Starts at this object, not at its parent, and does not look at active flags.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (T* t = g->getComponent<T>()) return t;
        return nullptr;
    }
    Component* getComponent(const TypeInfo* type) const;
    // Unlike the lookups, this list includes components that are being destroyed.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject* findChild(std::string_view path) const;  // "a/b" below this object
    std::string path() const;                             // "Root/Child/Leaf"

    // Calls the named operation on every component of this object that has it.
    void SendMessage(const std::string& operation, const OpArg& arg = {});
    void BroadcastMessage(const std::string& operation, const OpArg& arg = {});  // and all children

private:
    friend class Transform;
    friend class Engine;
    friend class Component;

    bool active_ = true;
    // While set, findChild passes the object over, and neither SetActive nor attach calls the
    // engine for it.
    bool destroying_ = false;
    // A plain back pointer, null for a root. It must agree with the children_ vector that owns
    // this object; setParent changes both together.
    GameObject* parent_ = nullptr;
    // The order here is the index order of Transform::child and the search order of findChild.
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Defined here because it needs the complete GameObject. A component not yet attached has no owner
// and finds nothing.
template <class T>
T* Component::getComponent() const {
    return owner_ ? owner_->getComponent<T>() : nullptr;
}

}  // namespace engine
