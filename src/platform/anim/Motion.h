#pragma once
// A motion clip: keyframed curves of node transforms and material parameters,
// an optional root-motion curve and timed events. Clips live inside a controller
// file ("clips") or on their own as "motion:Name" (assets/anim/motions/Name.json).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"
#include "platform/core/OpArg.h"

namespace quorvel {

enum class CurveProperty { Position, Rotation, Scale, MaterialFloat, MaterialVector };

struct MotionKey {
    float time = 0;
    Vec4 value{0};  // rotations: Euler degrees, or a quaternion (x, y, z, w) in curves that say so
};

// Between two keys: a straight line (slerp for quaternion keys), or the earlier key held.
enum class KeyBlend { Linear, Step };

struct MotionCurve {
    std::string node;  // path below the animated object; "" is the object itself
    CurveProperty property = CurveProperty::Position;
    std::string param;  // material parameter name
    int slot = 0;       // material slot of the node's renderer
    std::vector<MotionKey> keys;  // sorted by time, at least one
    KeyBlend blend = KeyBlend::Linear;
    bool quaternionKeys = false;  // rotation keys are unit quaternions (imported models), not Euler degrees

    // Rotations sample as a quaternion (x, y, z, w).
    Vec4 sample(float t) const;
};

struct MotionEvent {
    float time = 0;
    std::string op;
    OpArg arg;
};

struct Motion {
    static constexpr const char* kAssetKind = "motion";
    std::string name;
    float length = 0;  // seconds; the last key when the file gives none
    bool loop = false;
    std::vector<MotionCurve> curves;
    std::vector<MotionKey> root;  // root position over time (x, y, z)
    std::vector<MotionEvent> events;
    std::vector<std::string> included;  // the model clips this one plays ("include"), for the state dump

    // Root position at `t` seconds, t in [0, length].
    Vec3 rootAt(float t) const;
    // Root displacement from t0 to t1 of unwrapped play time (loops add whole passes).
    Vec3 rootDelta(double t0, double t1, bool looping) const;
    // Where in the clip an unwrapped play time falls.
    float clipTime(double t, bool looping) const;

    bool fromJson(const Json& j, std::string& error);
    static std::shared_ptr<const Motion> load(std::string_view name, std::string& error);

private:
    bool includeModelClips(const Json& list, float& lastKey, std::string& error);
};

}  // namespace quorvel
