#pragma once
// What a model's ragdoll is made of ("ragdoll:Name", assets/ragdolls/Name.json):
// which skeleton joints get a body, its shape and mass, and how each body is
// linked to the body of its nearest ancestor joint (cone-twist or hinge, with limits).
//
//   { "parts": [ { "joint": "Hips", "shape": "box", "size": [0.3, 0.2, 0.2], "mass": 10 },
//                { "joint": "Hips/Spine", "shape": "capsule", "radius": 0.1, "height": 0.5,
//                  "center": [0, 0.25, 0], "mass": 8,
//                  "link": { "type": "coneTwist", "twistAxis": [0, 1, 0],
//                            "swingSpan1": 30, "swingSpan2": 30, "twistSpan": 15 } },
//                { "joint": "Hips/Spine/ArmL/ForearmL", "shape": "capsule", "radius": 0.05, "height": 0.3,
//                  "link": { "type": "hinge", "axis": [1, 0, 0], "min": 0, "max": 120 } } ] }
//
// "joint" is the node path below the object that carries the Ragdoll component.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace quorvel {

enum class RagdollShape { Box, Sphere, Capsule };
enum class RagdollLink { ConeTwist, Hinge };

struct RagdollPart {
    std::string joint;
    RagdollShape shape = RagdollShape::Capsule;
    Vec3 center{0};
    Vec3 size{0.2f};       // box
    float radius = 0.1f;   // sphere, capsule
    float height = 0.4f;   // capsule, caps included
    float mass = 1;
    RagdollLink link = RagdollLink::ConeTwist;
    Vec3 axis{1, 0, 0};    // hinge axis or twist axis, in the joint node's space
    float swingSpan1 = 30, swingSpan2 = 30, twistSpan = 15;  // degrees
    float min = -45, max = 45;                               // hinge limits, degrees
};

struct RagdollDescription {
    static constexpr const char* kAssetKind = "ragdoll";
    std::string name;
    std::vector<RagdollPart> parts;

    bool fromJson(const Json& j, std::string& error);
    static std::shared_ptr<const RagdollDescription> load(std::string_view name, std::string& error);
};

}  // namespace quorvel
