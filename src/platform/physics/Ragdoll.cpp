/*
 * Turns the parts of a ragdoll description into shapes, bodies and joints on the nodes below this
 * object. The build runs once: it checks that every named joint exists, orders the parts by depth,
 * then adds components node by node, linking each body to the closest ancestor that already has
 * one. Switching between kinematic and dynamic first makes sure the build has run, then flips the
 * bodies it recorded. The load check and the build share the same search for a missing joint, so
 * both report the same path.
 */
#include "platform/physics/Ragdoll.h"

#include <algorithm>

#include "platform/core/ComponentLog.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxShape.h"
#include "platform/physics/CapsuleShape.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereShape.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Ragdoll)

void Ragdoll::describe(TypeBuilder<Ragdoll>& type) {
    type.field("description", &Ragdoll::description)
        .field("dynamic", &Ragdoll::dynamic)
        .state("parts", [](const Ragdoll& r) { return Json(r.bodies_.size()); })
        .op("makeDynamic", [](Ragdoll& r) { r.setDynamic(true); })
        .op("makeKinematic", [](Ragdoll& r) { r.setDynamic(false); })
        .loadCheck([](const Ragdoll& r, CheckContext& ctx) {
            if (!r.description) {
                ctx.error("description: a ragdoll needs one");
                return;
            }
            if (std::string missing = r.missingJoint(); !missing.empty())
                ctx.error("description: \"ragdoll:" + r.description.name + "\" names joint \"" + missing +
                          "\", which is not below this object");
        });
}

// Returns the path of the first part whose node cannot be found. An empty result also covers the
// case of no description, so callers test for that separately.
std::string Ragdoll::missingJoint() const {
    if (!description) return {};
    for (const RagdollPart& p : description->parts)
        if (!object().findChild(p.joint)) return p.joint;
    return {};
}

namespace {
// Counts the steps up from node to root: root itself gives 0, its child 1, a grandchild 2.
int depthBelow(const SceneObject& node, const SceneObject& root) {
    int d = 0;
    for (const SceneObject* o = &node; o && o != &root; o = o->parent()) ++d;
    return d;
}
}  // namespace

void Ragdoll::build() {
    if (built_) return;
    // Set before the checks below, so a build that fails logs its error once and is not tried
    // again; built() is then true with no bodies.
    built_ = true;
    if (!description) {
        componentError(*this, "build", "no description; no parts");
        return;
    }
    if (std::string missing = missingJoint(); !missing.empty()) {
        componentError(*this, "build", "\"ragdoll:", description.name, "\" names joint \"", missing,
                       "\", which is not below this object; no parts");
        return;
    }
    // Parents before children, so each part finds the body of its ancestor part.
    std::vector<const RagdollPart*> order;
    for (const RagdollPart& p : description->parts) order.push_back(&p);
    SceneObject& root = object();
    // The lookups are dereferenced without a test because missingJoint has just found every path.
    // Being stable, the sort keeps the description's order among parts of equal depth.
    std::stable_sort(order.begin(), order.end(), [&](const RagdollPart* a, const RagdollPart* b) {
        return depthBelow(*root.findChild(a->joint), root) < depthBelow(*root.findChild(b->joint), root);
    });
    std::vector<std::pair<SceneObject*, RigidBody*>> made;
    for (const RagdollPart* p : order) {
        SceneObject* node = root.findChild(p->joint);
        switch (p->shape) {
            case RagdollShape::Box: {
                auto* s = node->addComponent<BoxShape>();
                s->center = p->center, s->size = p->size;
                s->refresh();
                break;
            }
            case RagdollShape::Sphere: {
                auto* s = node->addComponent<SphereShape>();
                s->center = p->center, s->radius = p->radius;
                s->refresh();
                break;
            }
            case RagdollShape::Capsule: {
                auto* s = node->addComponent<CapsuleShape>();
                s->center = p->center, s->radius = p->radius, s->height = p->height;
                s->refresh();
                break;
            }
        }
        auto* body = node->addComponent<RigidBody>();
        body->mass = p->mass;
        body->isKinematic = !dynamic;
        RigidBody* parentBody = nullptr;
        // Climbs from the node's parent up to and including the root, and stops at the first node
        // that already has a body. Nodes without a part are passed over, so with parts on A and C
        // in the chain A, B, C, the body of C links to that of A.
        for (const SceneObject* up = node->parent(); up && !parentBody; up = up == &root ? nullptr : up->parent())
            for (const auto& [n, b] : made)
                if (n == up) parentBody = b;
        // A part with no ancestor part gets no joint and its link is unused, so joints_ can be
        // shorter than bodies_ and the two must not be matched by index.
        if (parentBody) {
            Joint* joint = nullptr;
            if (p->link == RagdollLink::Hinge) {
                auto* h = node->addComponent<HingeJoint>();
                h->axis = p->axis, h->useLimits = true, h->min = p->min, h->max = p->max;
                joint = h;
            } else {
                auto* c = node->addComponent<ConeTwistJoint>();
                c->twistAxis = p->axis, c->swingSpan1 = p->swingSpan1, c->swingSpan2 = p->swingSpan2,
                c->twistSpan = p->twistSpan;
                joint = c;
            }
            joint->connectedBody = Ref<RigidBody>(parentBody);
            joint->anchor = Vec3(0);  // the skeleton joint itself
            joint->refresh();
            joints_.emplace_back(joint);
        }
        made.emplace_back(node, body);
        bodies_.emplace_back(body);
    }
}

void Ragdoll::setDynamic(bool on) {
    // Building first fills bodies_, so the loop below reaches every part even when this is called
    // before the first frame.
    build();
    dynamic = on;
    for (auto& r : bodies_)
        if (RigidBody* b = r.get()) b->isKinematic = !on;
}

}  // namespace quorvel
