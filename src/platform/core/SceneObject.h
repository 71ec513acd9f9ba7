#pragma once
// SceneObject: a named node in the scene tree with ordered components.
// Objects are created and destroyed through World; children are ordered.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SlabPool.h"

namespace quorvel {

class World;
struct ObjectBatch;

class SceneObject : public Referenceable {
public:
    ~SceneObject();
    // Objects made in a row lie side by side, apart from the heap's other blocks.
    static void* operator new(std::size_t bytes) { return slab::allocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept { slab::release(p, bytes); }

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return *tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return *tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);

    // Activation. Active in the hierarchy = own flag and every parent's.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_ && !staged_; }
    void setActive(bool active);

    bool survivesSceneLoads() const { return survives_; }
    void setSurvivesSceneLoads(bool on);
    // A destroy is queued; the object goes away at step 10.
    bool destroyed() const { return destroyRequested_; }

    // Tree.
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    SceneObject* child(std::size_t index) const;
    // Re-parents; keepWorld keeps the world pose (otherwise the local pose is kept).
    void setParent(SceneObject* parent, bool keepWorld = true);
    // "A/B/C" below this object, or nullptr.
    SceneObject* findChild(std::string_view path) const;
    SceneObject* root();
    bool isDescendantOf(const SceneObject& other) const;
    // Names from the root joined with "/"; repeated sibling names get "[2]", "[3]".
    std::string path() const;

    // Local pose.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalEuler(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }
    void setLocalScale(const Vec3& s);
    // Position and rotation at once (one invalidation of the subtree, not two).
    void setLocalPose(const Vec3& p, const Quat& q);
    // World pose.
    const Mat4& worldMatrix() const;
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setEuler(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }
    void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
    void rotateLocal(const Vec3& eulerDegrees) { setLocalRotation(localRotation_ * quatFromEuler(eulerDegrees)); }
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    // Bumped whenever the world pose may have changed (physics sync uses it).
    std::uint64_t poseVersion() const;
    // The newest pose version handed out to any object: unchanged means no pose moved.
    static std::uint64_t latestPoseVersion();

    // Components.
    template <class T>
    T* addComponent() {
        return static_cast<T*>(addComponent(std::make_unique<T>()));
    }
    Component* addComponent(const TypeInfo& type);
    Component* addComponent(std::unique_ptr<Component> component);
    // Room for `n` components in all, so a loader adding several grows the list once.
    void reserveComponents(std::size_t n) { components_.reserve(n); }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* getComponent(const TypeInfo& type) const;

    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = componentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = componentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    // Own object first, then children depth-first in order; inactive ones only if asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (SceneObject* c : children_)
            if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // Own object first, then each parent up to the root.
    template <class T>
    T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }

private:
    friend class World;
    friend class Component;
    SceneObject(World& world, std::string name);

    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : getComponents<T>()) out.push_back(t);
        for (SceneObject* c : children_) c->collectInChildren<T>(out, includeInactive);
    }
    void markPoseDirty();
    void refreshActiveInHierarchy();  // after a change of own flag or parent
    void setStaged(bool staged);

    World* world_;
    SceneObject* parent_ = nullptr;
    std::string name_;
    const std::string* tag_;  // interned: tags are a small set, each kept once for the run
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<SceneObject*> children_;
    ObjectBatch* batch_ = nullptr;
    std::uint32_t index_ = 0;  // slot in the world's object list
    std::uint8_t layer_ = 0;   // 0..31
    bool activeSelf_ : 1 = true;
    bool activeInHierarchy_ : 1 = true;
    bool staged_ : 1 = false;  // built by an uncommitted batch: invisible to the world
    bool survives_ : 1 = false;
    bool destroyRequested_ : 1 = false;
    mutable bool worldDirty_ : 1 = true;
    mutable std::uint64_t poseVersion_ = 1;

    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    mutable Mat4 world_matrix_;  // filled on first read (worldDirty_ starts set)
};

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

}  // namespace quorvel
