// Ray, line, sphere and overlap queries on the Bullet world.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/ShapeChecks.h"

namespace quorvel {
namespace {
// Rays longer than this are cut here; Bullet needs finite end points.
constexpr float kMaxRay = 100000.0f;
// Sweeps lose precision over long distances; they stop here.
constexpr float kMaxSweep = 1000.0f;

// Tells whether p, given in the shape's own space, lies in the shape; points on the surface count
// as inside. The ray and sweep callbacks use it to leave out shapes that already contain the
// start. For a compound, child picks the one part to test, and a missing or out-of-range index
// gives false.
bool insideShape(const btCollisionShape* s, const btVector3& p, int child) {
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            return std::abs(p.x()) <= h.x() && std::abs(p.y()) <= h.y() && std::abs(p.z()) <= h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar r = static_cast<const btSphereShape*>(s)->getRadius();
            return p.length2() <= r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* c = static_cast<const btCapsuleShape*>(s);
            const btScalar hh = c->getHalfHeight(), r = c->getRadius();
            // q is the point on the capsule's inner segment, along local y, that is nearest to p.
            // With hh 1 and r 0.5, a point at y = 1.4 on the axis clamps to y = 1, is 0.4 away and
            // so counts as inside.
            const btVector3 q(0, std::clamp(p.y(), -hh, hh), 0);
            return (p - q).length2() <= r * r;
        }
        case COMPOUND_SHAPE_PROXYTYPE: {
            const auto* c = static_cast<const btCompoundShape*>(s);
            if (child < 0 || child >= c->getNumChildShapes()) return false;
            // The point moves on into the child's space. The -1 means no child is chosen, so a
            // compound nested in this one would answer false.
            return insideShape(c->getChildShape(child), c->getChildTransform(child).invXform(p), -1);
        }
        default:
            return false;  // meshes: rays from inside see no back faces
    }
}

// Brings the world-space origin into the object's space, because insideShape knows nothing of
// where the object stands.
bool startsInside(const btCollisionObject* o, int child, const btVector3& origin) {
    return insideShape(o->getCollisionShape(), o->getWorldTransform().invXform(origin), child);
}

bool badVector(const char* op, const char* what, const Vec3& v) {
    if (shapeFinite(v)) return false;
    logError("PhysicsWorld.", op, ": ", what, " ", shape::text(v), " is not finite; no query");
    return true;
}

// Compares the squared length, so the limit is a length of 1e-10: a direction 1e-11 long squares
// to 1e-22 and is refused. This keeps the later normalize from dividing by zero.
bool badDirection(const char* op, const Vec3& d) {
    if (shapeFinite(d) && glm::dot(d, d) > 1e-20f) return false;
    logError("PhysicsWorld.", op, ": direction ", shape::text(d), " is zero or not finite; no query");
    return true;
}

// Infinity passes here on purpose, since each caller shortens the distance to its own limit before
// it computes an end point.
bool badDistance(const char* op, float d) {
    if (d >= 0) return false;  // also catches NaN
    logError("PhysicsWorld.", op, ": maxDistance ", d, " must not be negative; no query");
    return true;
}

RaycastHit makeHit(Shape& c, const btVector3& point, const btVector3& normal, float distance) {
    RaycastHit h;
    h.point = fromBt(point);
    h.normal = glm::normalize(fromBt(normal));
    h.distance = distance;
    h.collider = &c;
    h.object = &c.object();
    h.rigidbody = c.attachedRigidBody();
    return h;
}

// Filters in two stages. proxy() needs only the broadphase group and drops triggers early;
// collider() needs the Shape and checks its layer and its current isTrigger value, so both must
// pass before a hit counts.
struct QueryFilter {
    const PhysicsWorld* world;
    std::uint32_t mask;
    QueryTriggers triggers;

    bool proxy(const btBroadphaseProxy* p) const {
        return (p->m_collisionFilterGroup & (triggers == QueryTriggers::Collide ? kGroupSolid | kGroupTrigger : kGroupSolid)) != 0;
    }
    bool collider(const Shape& c) const {
        // The shift brings the layer's bit down to bit 0. With kDefaultRaycastLayers, layer 2
        // gives 0 and is skipped, while layer 3 gives 1.
        return (mask >> (c.object().layer() & 31) & 1u) != 0 && (!c.isTrigger || triggers == QueryTriggers::Collide);
    }
};

// Collects the results of one rayTest in one of two ways. With all set, each accepted hit goes
// into hits; otherwise only the closest is kept in best, bestPoint and bestNormal, and the caller
// builds the RaycastHit from them once the test is over.
struct RayCallback : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    btVector3 from, to;
    float length;
    bool all;
    std::vector<RaycastHit> hits;  // every hit
    Shape* best = nullptr;       // the closest so far
    btVector3 bestPoint, bestNormal;

    RayCallback(QueryFilter f, const btVector3& a, const btVector3& b, bool everyHit)
        : filter(f), from(a), to(b), length((b - a).length()), all(everyHit) {
        // Triangles hit from behind are ignored, so a ray that starts inside a mesh does not
        // report the mesh's inner side.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.proxy(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Bullet puts the child index of a compound into m_triangleIndex. For a plain mesh the
        // same field is a real triangle number, which is why it is used as a child index only when
        // the object is a compound.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        const bool compound = r.m_collisionObject->getCollisionShape()->isCompound();
        Shape* c = filter.world->colliderAt(r.m_collisionObject, compound ? child : 0);
        if (!c || !filter.collider(*c) || startsInside(r.m_collisionObject, compound ? child : -1, from))
            return m_closestHitFraction;
        const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                    : r.m_collisionObject->getWorldTransform().getBasis() *
                                                          r.m_hitNormalLocal;
        const btVector3 point = from.lerp(to, r.m_hitFraction);
        // Returning the unchanged fraction leaves the ray at full length, so hits at 0.3 and 0.7
        // are both collected. In the closest-hit case below, accepting 0.3 shortens the ray and
        // Bullet then drops the one at 0.7.
        if (all) {
            hits.push_back(makeHit(*c, point, normal, r.m_hitFraction * length));
            return m_closestHitFraction;
        }
        best = c;
        bestPoint = point;
        bestNormal = normal;
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};
}  // namespace

// Bad arguments are logged and give no hit. sync() has to run before the test, so that shapes
// added or moved since the last step are found where they are now.
std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                std::uint32_t layerMask, QueryTriggers triggers) {
    if (badVector("raycast", "origin", origin) || badDirection("raycast", direction) ||
        badDistance("raycast", maxDistance))
        return std::nullopt;
    sync();
    const btVector3 from = toBt(origin);
    // An infinite maxDistance becomes kMaxRay here, which keeps the end point finite.
    const btVector3 to = toBt(origin + glm::normalize(direction) * std::min(maxDistance, kMaxRay));
    RayCallback cb({this, layerMask, triggers}, from, to, false);
    bt_->world.rayTest(from, to, cb);
    if (!cb.best) return std::nullopt;
    // The fraction is relative to the shortened ray, so 0.25 on a ray of length 40 gives a
    // distance of 10.
    return makeHit(*cb.best, cb.bestPoint, cb.bestNormal, cb.m_closestHitFraction * cb.length);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 std::uint32_t layerMask, QueryTriggers triggers) {
    if (badVector("raycastAll", "origin", origin) || badDirection("raycastAll", direction) ||
        badDistance("raycastAll", maxDistance))
        return {};
    sync();
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + glm::normalize(direction) * std::min(maxDistance, kMaxRay));
    RayCallback cb({this, layerMask, triggers}, from, to, true);
    bt_->world.rayTest(from, to, cb);
    // Bullet reports hits in the order it visits objects, not by distance, so they are sorted
    // nearest first. A mesh can appear more than once if the ray crosses several of its front
    // faces.
    std::stable_sort(cb.hits.begin(), cb.hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return std::move(cb.hits);
}

// Runs as a raycast whose maxDistance is the length of the line, so the same filters, start-inside
// rule and kMaxRay limit apply. d need not be normalized, as raycast does that.
std::optional<RaycastHit> PhysicsWorld::linecast(const Vec3& from, const Vec3& to, std::uint32_t layerMask,
                                                 QueryTriggers triggers) {
    if (badVector("linecast", "start", from) || badVector("linecast", "end", to)) return std::nullopt;
    const Vec3 d = to - from;
    const float len = glm::length(d);
    if (len <= 0) return std::nullopt;  // a line of no length touches nothing
    return raycast(from, d, len, layerMask, triggers);
}

namespace {
// Keeps the closest hit of a swept sphere. Each accepted hit lowers m_closestHitFraction, so a
// later one replaces it only if Bullet finds it nearer.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    btVector3 from, to;
    float length;
    std::optional<RaycastHit> hit;

    SweepCallback(QueryFilter f, const btVector3& a, const btVector3& b)
        : filter(f), from(a), to(b), length((b - a).length()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.proxy(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const bool compound = r.m_hitCollisionObject->getCollisionShape()->isCompound();
        const int child = compound && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        Shape* c = filter.world->colliderAt(r.m_hitCollisionObject, child);
        // Shapes the sphere overlaps where it starts are not reported.
        if (!c || !filter.collider(*c) || r.m_hitFraction <= 0 ||
            startsInside(r.m_hitCollisionObject, compound ? child : -1, from))
            return m_closestHitFraction;
        const btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                          r.m_hitNormalLocal;
        // The distance is how far the sphere's center travels, not how far away the contact point
        // is: a sphere of radius 0.5 sent straight at a wall 5 away reports about 4.5.
        hit = makeHit(*c, r.m_hitPointLocal, normal, r.m_hitFraction * length);
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// Gathers the shapes that touch the probe. Bullet calls addSingleResult once per contact point, so
// a shape touched at several points is looked up in found and added once.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe;
    std::vector<Shape*> found;

    OverlapCallback(QueryFilter f, const btCollisionObject* p) : filter(f), probe(p) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.proxy(proxy);
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // The probe can be on either side of a pair, so the other side is picked by comparing with
        // it, and the child index must come from that same side.
        const bool first = w0->getCollisionObject() != probe;
        const btCollisionObject* o = first ? w0->getCollisionObject() : w1->getCollisionObject();
        Shape* c = filter.world->colliderAt(o, first ? i0 : i1);
        if (c && filter.collider(*c) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};
}  // namespace

// Works like raycast, but with the shorter kMaxSweep limit and a radius that must be positive. The
// sphere does not turn, so both end transforms use the identity rotation.
std::optional<RaycastHit> PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                                   float maxDistance, std::uint32_t layerMask,
                                                   QueryTriggers triggers) {
    if (badVector("sphereCast", "origin", origin) || badDirection("sphereCast", direction) ||
        badDistance("sphereCast", maxDistance))
        return std::nullopt;
    if (!shape::positive(radius)) {
        logError("PhysicsWorld.sphereCast: radius ", radius, " must be positive and finite; no query");
        return std::nullopt;
    }
    sync();
    btSphereShape sphere(radius);
    const btVector3 from = toBt(origin);
    const btVector3 to = toBt(origin + glm::normalize(direction) * std::min(maxDistance, kMaxSweep));
    SweepCallback cb({this, layerMask, triggers}, from, to);
    bt_->world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                               btTransform(btQuaternion::getIdentity(), to), cb);
    return cb.hit;
}

// Returns each touched shape once, in the order Bullet finds them and not by distance. Bad input
// is logged and gives an empty list.
std::vector<Shape*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, std::uint32_t layerMask,
                                                   QueryTriggers triggers) {
    if (badVector("overlapSphere", "center", center)) return {};
    if (!shape::positive(radius)) {
        logError("PhysicsWorld.overlapSphere: radius ", radius, " must be positive and finite; no query");
        return {};
    }
    sync();
    btSphereShape sphere(radius);
    // The probe lives on the stack and is never added to the world. It has no Entry, so it cannot
    // turn up as a result itself.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    OverlapCallback cb({this, layerMask, triggers}, &probe);
    bt_->world.contactTest(&probe, cb);
    return cb.found;
}

}  // namespace quorvel
