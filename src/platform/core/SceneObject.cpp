/*
 * Keeps the tree of scene objects: parent and child links, active state, poses, and the components
 * each object owns. Setters change local state and then push the effect down the subtree, through
 * markPoseDirty for poses and refreshActiveInHierarchy for activity. World matrices are rebuilt
 * only when read, climbing through stale parents. The World is told when an object's effective
 * activity changes, unless the object is staged.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace quorvel {
namespace {
// Shared by all objects, so of two pose versions the larger is the later change, whichever objects
// they belong to.
std::uint64_t g_poseCounter = 1;
std::uint64_t nextPoseVersion() { return ++g_poseCounter; }

// Every tag text once, for the run; its address is what an object keeps. Never shrinks:
// a game has a few dozen tags. Locked, since a worker thread may build objects one day.
class TagTable {
public:
    // Relies on names_ being declared before untagged_: members are built in that order, so the
    // set exists when this inserts into it.
    TagTable() : untagged_(&*names_.emplace("Untagged").first) {}
    const std::string* untagged() const { return untagged_; }
    const std::string* intern(std::string name) {
        std::lock_guard lock(mutex_);
        // For a text already present, emplace returns the existing node, so equal tags share one
        // address.
        return &*names_.emplace(std::move(name)).first;
    }

private:
    std::mutex mutex_;
    std::unordered_set<std::string> names_;  // nodes: addresses stay put as it grows
    const std::string* untagged_;
};

TagTable& tags() {
    static TagTable* table = new TagTable;  // never freed: objects in static storage may outlive it
    return *table;
}
}  // namespace

SceneObject::SceneObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), tag_(tags().untagged()) {}

void SceneObject::setTag(std::string tag) {
    // Comparing the text first spares an unchanged tag the lock and the lookup.
    if (*tag_ != tag) tag_ = tags().intern(std::move(tag));
}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
    // Checked before the narrowing cast below, which would turn 256 into layer 0.
    if (layer < 0 || layer > 31) {
        logError("SceneObject.setLayer: '", name_, "' layer ", layer, " is outside 0..31");
        return;
    }
    layer_ = static_cast<std::uint8_t>(layer);
}

void SceneObject::setSurvivesSceneLoads(bool on) {
    // Only a root survives on its own; a child goes with its root.
    if (on && parent_) {
        logWarning("SceneObject.setSurvivesSceneLoads: '", name_, "' is not a root; its root survives instead");
        root()->survives_ = true;
        return;
    }
    // A child gets here only with `on` false, which clears its own flag and leaves its root's
    // alone.
    survives_ = on;
}

SceneObject* SceneObject::child(std::size_t index) const {
    if (index >= children_.size()) {
        logError("SceneObject.child: '", name_, "' has ", children_.size(), " children, no child ", index);
        return nullptr;
    }
    return children_[index];
}

// Works from the top down, because each child reads its parent's fresh result. A child that is
// active itself still ends up inactive under an inactive parent.
void SceneObject::refreshActiveInHierarchy() {
    activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    for (SceneObject* c : children_) c->refreshActiveInHierarchy();
}

void SceneObject::setStaged(bool staged) { staged_ = staged; }

void SceneObject::setActive(bool active) {
    if (destroyRequested_ && active) {
        logError("SceneObject.setActive: '", name_, "' is destroyed");
        return;
    }
    if (activeSelf_ == active) return;
    const bool was = activeInHierarchy_;
    activeSelf_ = active;
    refreshActiveInHierarchy();
    // Under an inactive parent, switching this object on changes activeSelf_ but not the effective
    // state, so the World hears nothing.
    if (staged_ || was == activeInHierarchy_) return;
    if (activeInHierarchy_)
        world_->awaken(*this);
    else
        world_->sleep(*this);
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    // A cycle in the tree would keep the parent walks and the recursive refreshes from ever
    // ending.
    if (parent && (parent == this || parent->isDescendantOf(*this))) {
        logError("SceneObject.setParent: '", name_, "' cannot become a child of its own descendant '",
                 parent->name_, "'");
        return;
    }
    if (parent && &parent->world() != world_) {
        logError("SceneObject.setParent: '", name_, "' and '", parent->name_, "' live in different worlds");
        return;
    }
    // The world pose has to be read while the old parent is still linked, since it is worked out
    // through that parent.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    const bool was = activeInHierarchy();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        // The flag belongs to roots; once attached, the object shares the fate of its new root.
        survives_ = false;
    }
    if (keepWorld) {
        // These setters convert through parent_, so they must run after the new link is in place.
        setPosition(wp);
        setRotation(wr);
        if (parent_) {
            const Vec3 ps = parent_->lossyScale();
            // World scale 6 under a parent scale of 2 gives a local scale of 3. On an axis where
            // the parent's scale is 0, the world value is kept instead of dividing by zero.
            localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                               ps.z != 0 ? ws.z / ps.z : ws.z);
        } else {
            localScale_ = ws;
        }
    }
    // Needed even when keepWorld is false: the local values are unchanged, but the new parent
    // gives them a different world pose.
    markPoseDirty();
    refreshActiveInHierarchy();
    const bool now = activeInHierarchy();
    if (!staged_ && was != now) {
        if (now)
            world_->awaken(*this);
        else
            world_->sleep(*this);
    }
}

// Descends one name per path segment, as in "Arm/Hand". Among siblings of the same name the first
// is taken, with no return to the others if the rest of the path fails below it. An empty path
// yields this object.
SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (SceneObject* c : at->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        // Leaving here matters: npos + 1 wraps to 0, so nothing would be removed and the last name
        // would be searched for again one level down.
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

bool SceneObject::isDescendantOf(const SceneObject& other) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == &other) return true;
    return false;
}

std::string SceneObject::path() const {
    std::string segment = name_;
    // Repeated sibling names are told apart by their order among equals.
    int ordinal = 0, total = 0;
    if (parent_) {
        for (SceneObject* s : parent_->children_)
            if (s->name_ == name_) {
                ++total;
                if (s == this) ordinal = total;
            }
    } else {
        for (SceneObject* s : world_->roots())
            if (s->name_ == name_) {
                ++total;
                if (s == this) ordinal = total;
            }
    }
    // The second "Coin" under "Room" reads "Room/Coin[2]"; the first stays "Room/Coin", so adding
    // a later twin does not change its path.
    if (ordinal > 1) segment += "[" + std::to_string(ordinal) + "]";
    return parent_ ? parent_->path() + "/" + segment : segment;
}

// ---- pose ----

void SceneObject::markPoseDirty() {
    worldDirty_ = true;
    poseVersion_ = nextPoseVersion();
    // Descends even into children already marked, so that each also gets a new version. This
    // upholds the rule worldMatrix relies on: below a stale object, every matrix is stale.
    for (SceneObject* c : children_) c->markPoseDirty();
}

std::uint64_t SceneObject::poseVersion() const { return poseVersion_; }

std::uint64_t SceneObject::latestPoseVersion() { return g_poseCounter; }

void SceneObject::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    markPoseDirty();
}

void SceneObject::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    markPoseDirty();
}

// Sets both parts with one walk of the subtree, where the two separate setters would take two.
void SceneObject::setLocalPose(const Vec3& p, const Quat& q) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    markPoseDirty();
}

void SceneObject::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markPoseDirty();
}

const Mat4& SceneObject::worldMatrix() const {
    if (worldDirty_) {
        // Translation x rotation x scale, written out: the same values without two full
        // matrix products.
        Mat4 local = glm::mat4_cast(localRotation_);
        // Scaling the columns applies the scale before the rotation, along the object's own axes.
        local[0] *= localScale_.x;
        local[1] *= localScale_.y;
        local[2] *= localScale_.z;
        local[3] = Vec4(localPosition_, 1);
        // The recursion climbs only as far as the nearest ancestor whose matrix is still current.
        world_matrix_ = parent_ ? parent_->worldMatrix() * local : local;
        worldDirty_ = false;
    }
    return world_matrix_;
}

Vec3 SceneObject::position() const {
    if (!parent_) return localPosition_;
    return Vec3(worldMatrix()[3]);
}

Quat SceneObject::rotation() const {
    Quat q = localRotation_;
    // Outer rotations multiply from the left. Working from the quaternions rather than the matrix
    // keeps scale out of the result.
    for (const SceneObject* o = parent_; o; o = o->parent_) q = o->localRotation_ * q;
    return q;
}

// Multiplies axis by axis and ignores rotation. With a parent scaled (2, 1, 1) and a child turned
// 90 degrees about Z, this reports 2 on X, although the matrix stretches the child's Y.
Vec3 SceneObject::lossyScale() const {
    Vec3 s = localScale_;
    for (const SceneObject* o = parent_; o; o = o->parent_) s *= o->localScale_;
    return s;
}

void SceneObject::setPosition(const Vec3& p) {
    if (!parent_) return setLocalPosition(p);
    // Under an unturned, unscaled parent at (10, 0, 0), the world point (12, 0, 0) becomes local
    // (2, 0, 0).
    setLocalPosition(Vec3(glm::inverse(parent_->worldMatrix()) * Vec4(p, 1)));
}

void SceneObject::setRotation(const Quat& q) {
    if (!parent_) return setLocalRotation(q);
    // The inverse cancels the parent's part when rotation() multiplies it back in, leaving q.
    setLocalRotation(glm::inverse(parent_->rotation()) * q);
}

Vec3 SceneObject::transformPoint(const Vec3& local) const { return Vec3(worldMatrix() * Vec4(local, 1)); }

Vec3 SceneObject::inverseTransformPoint(const Vec3& p) const {
    return Vec3(glm::inverse(worldMatrix()) * Vec4(p, 1));
}

// ---- components ----

Component* SceneObject::addComponent(const TypeInfo& type) {
    if (!type.create) {
        logError("SceneObject.addComponent: '", name_, "' type ", type.name, " cannot be created");
        return nullptr;
    }
    return addComponent(type.create());
}

Component* SceneObject::addComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    if (destroyRequested_) {
        logError("SceneObject.addComponent: '", name_, "' is destroyed; ", component->typeName(), " not added");
        return nullptr;
    }
    Component* c = component.get();
    // Both links are set before the World is given the component, and registration comes before
    // activation.
    c->object_ = this;
    c->world_ = world_;
    components_.push_back(std::move(component));
    world_->registerComponent(*c);
    // On a staged or inactive object the component is registered but not activated here.
    if (!staged_ && activeInHierarchy()) world_->activateComponent(*c);
    return c;
}

Component* SceneObject::getComponent(const TypeInfo& type) const {
    // Goes in the order of adding, so the earliest component of the type, or of one derived from
    // it, wins.
    for (const auto& c : components_)
        if (c->typeInfo().isA(type)) return c.get();
    return nullptr;
}

}  // namespace quorvel
