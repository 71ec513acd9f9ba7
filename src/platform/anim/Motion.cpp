/*
 * Turns clip JSON into a Motion and answers what its curves and root path hold at a given play
 * time. fromJson first pulls in curves from included model clips, then reads the clip's own
 * curves, root keys and events; along the way it tracks the latest time seen, which becomes the
 * length when the file gives none. Sampling relies on the order that readKeys enforces, since keys
 * are found by binary search. Play times reach rootDelta unwrapped, and clipTime folds them into
 * the clip.
 */
#include "platform/anim/Motion.h"

#include <algorithm>
#include <cmath>

#include "platform/core/AssetJson.h"
#include "platform/core/Assets.h"

namespace quorvel {

namespace {
// With two keys at the same time the search lands past both, so the later one takes effect: keys
// at 0, 1, 1, 2 and t = 1 give index 3. That is how a clip can jump in value at one instant.
std::size_t segmentOf(const std::vector<MotionKey>& keys, float t) {
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const MotionKey& k) { return v < k.time; });
    return static_cast<std::size_t>(it - keys.begin());  // first key after t
}
}  // namespace

// Rotations are keyed as Euler degrees and interpolated as such, so a key pair
// 0 -> 360 spins a full turn; the result is a quaternion (x, y, z, w). Quaternion
// keys (from model files) take the shorter way between keys.
static Vec4 sampleKeys(const std::vector<MotionKey>& keys, float t, bool rotation, KeyBlend blend = KeyBlend::Linear,
                       bool quaternion = false) {
    if (keys.empty()) return Vec4(0);
    const std::size_t hi = segmentOf(keys, t);
    Vec4 v;
    // Before the first key its value is held, and past the last key the last one is held; nothing
    // is extrapolated.
    if (hi == 0) {
        v = keys.front().value;
    } else if (hi == keys.size() || blend == KeyBlend::Step) {
        v = keys[hi - 1].value;
    } else {
        const MotionKey& a = keys[hi - 1];
        const MotionKey& b = keys[hi];
        const float span = b.time - a.time;
        // Here a.time <= t < b.time. Keys at 1 and 3 with t = 1.5 give f = 0.25.
        const float f = span > 0 ? (t - a.time) / span : 1.f;
        // Quat's constructor takes w first, while the key stores x, y, z, w, hence the reordering
        // here and in the returned value.
        if (rotation && quaternion) {
            const Quat q = glm::slerp(Quat(a.value.w, a.value.x, a.value.y, a.value.z),
                                      Quat(b.value.w, b.value.x, b.value.y, b.value.z), f);
            return {q.x, q.y, q.z, q.w};
        }
        v = glm::mix(a.value, b.value, f);
    }
    // Euler keys are converted after the mix, not before: as quaternions, 0 and 360 degrees are
    // the same rotation and the full turn would vanish. Quaternion keys held at either end or by a
    // step are already in the returned form.
    if (!rotation || quaternion) return v;
    const Quat q = quatFromEuler(Vec3(v));
    return {q.x, q.y, q.z, q.w};
}

Vec4 MotionCurve::sample(float t) const {
    return sampleKeys(keys, t, property == CurveProperty::Rotation, blend, quaternionKeys);
}

Vec3 Motion::rootAt(float t) const {
    return Vec3(sampleKeys(root, t, false));
}

// A looping clip of length 2 maps 5 to 1 and exactly 2 to 0, so the end of a pass reads as the
// start of the next. Without looping, 5 is held at 2. Negative times become 0, and a clip without
// length stays at 0, which also keeps fmod from a zero divisor.
float Motion::clipTime(double t, bool looping) const {
    if (length <= 0) return 0;
    if (looping) return static_cast<float>(std::fmod(std::max(t, 0.0), static_cast<double>(length)));
    return static_cast<float>(std::clamp(t, 0.0, static_cast<double>(length)));
}

// Within a pass the displacement is a plain difference; each loop boundary crossed adds the
// movement of one full pass. For length 2 and a root going evenly from x = 0 to 4, the step 1.5 to
// 2.5 gives 1 - 3 + 4 = 2. A step that stands still or runs backwards yields zero.
Vec3 Motion::rootDelta(double t0, double t1, bool looping) const {
    if (root.empty() || length <= 0 || t1 <= t0) return Vec3(0);
    if (!looping) return rootAt(clipTime(t1, false)) - rootAt(clipTime(t0, false));
    const double len = length;
    const double passes = std::floor(t1 / len) - std::floor(t0 / len);
    // Calls rootAt(length) directly because a looping clipTime would wrap the end to 0 and make
    // the pass displacement zero.
    const Vec3 perPass = rootAt(length) - rootAt(0);
    return rootAt(clipTime(t1, true)) - rootAt(clipTime(t0, true)) + perPass * static_cast<float>(passes);
}

namespace {
// Appends keys to `out`, failing on the first bad one, so `out` may hold a partial list after
// false. Values beyond the property's width stay 0.
bool readKeys(const Json& keys, CurveProperty prop, std::vector<MotionKey>& out, std::string& error) {
    const std::size_t width = prop == CurveProperty::MaterialFloat     ? 1
                              : prop == CurveProperty::MaterialVector ? 4
                                                                      : 3;
    if (!keys.is_array() || keys.empty()) return error = "keys: expected a non-empty array", false;
    for (const Json& k : keys) {
        if (!k.is_array() || k.size() != width + 1)
            return error = "keys: each key is [time, " + std::to_string(width) + " values], got " + k.dump(), false;
        for (const Json& n : k)
            if (!n.is_number() || !std::isfinite(n.get<double>()))
                return error = "keys: not a number in " + k.dump(), false;
        MotionKey key;
        key.time = k[0].get<float>();
        for (std::size_t i = 0; i < width; ++i) key.value[static_cast<int>(i)] = k[i + 1].get<float>();
        // Equal times pass, which allows jumps; segmentOf needs the rest in ascending order.
        if (!out.empty() && key.time < out.back().time) return error = "keys: times must not go back", false;
        out.push_back(key);
    }
    return true;
}
}  // namespace

// "include": [{"clip": "model:Gun/reload", "under": "Model/GunModel", "at": 0.1}]: a model's clip
// played inside this one, its curves re-rooted at the path where the model sits below the animated
// object and shifted by `at` seconds. Only model clips: they include nothing themselves, so no
// include can come back round to the clip that asked for it.
bool Motion::includeModelClips(const Json& list, float& lastKey, std::string& error) {
    if (!list.is_array()) return error = "include: expected an array", false;
    for (const Json& ij : list) {
        if (!ij.is_object() || !ij.contains("clip") || !ij["clip"].is_string())
            return error = "include: each entry needs a \"clip\", got " + ij.dump(), false;
        for (const auto& [key, v] : ij.items())
            if (key != "clip" && key != "under" && key != "at") return error = "include: unknown field '" + key + "'", false;
        const std::string clip = ij["clip"].get<std::string>();
        if (clip.rfind("model:", 0) != 0) return error = "include: '" + clip + "' is not a model clip (model:Name/Clip)", false;
        if (ij.contains("under") && !ij["under"].is_string()) return error = "include: under must be a path", false;
        if (ij.contains("at") && !(ij["at"].is_number() && ij["at"].get<double>() >= 0 && std::isfinite(ij["at"].get<double>())))
            return error = "include: at must be a number >= 0", false;
        const std::string under = ij.value("under", "");
        const float at = ij.value("at", 0.f);
        std::string why;
        // substr(6) drops the "model:" prefix. The cast below is unchecked and depends on the
        // "model-clip" kind handing out Motion objects.
        auto any = Assets::get().load("model-clip", clip.substr(6), why);
        if (!any) return error = "include: " + why, false;
        const auto& m = *std::static_pointer_cast<const Motion>(any);
        // Curves are copied because the loaded clip is const and must keep its own paths and
        // times. Its root keys and events are not taken over.
        for (MotionCurve c : m.curves) {
            // With under "Model/GunModel", node "Barrel" becomes "Model/GunModel/Barrel", and an
            // empty node becomes "Model/GunModel" itself.
            c.node = under.empty() ? c.node : c.node.empty() ? under : under + "/" + c.node;
            for (MotionKey& k : c.keys) k.time += at;
            lastKey = std::max(lastKey, c.keys.back().time);
            curves.push_back(std::move(c));
        }
        // Counts the included clip's full length, which may outlast its last key: at 0.1 with
        // length 1.5 gives 1.6.
        lastKey = std::max(lastKey, at + m.length);
        included.push_back(clip);
    }
    return true;
}

// Appends to the lists it fills, so it expects a fresh Motion; after false the object may be
// partly filled.
bool Motion::fromJson(const Json& j, std::string& error) {
    if (!j.is_object()) return error = "clip: expected an object", false;
    for (const auto& [key, v] : j.items())
        if (key != "length" && key != "loop" && key != "curves" && key != "root" && key != "events" &&
            key != "include")
            return error = "unknown field '" + key + "'", false;
    float lastKey = 0;
    if (j.contains("include") && !includeModelClips(j["include"], lastKey, error)) return false;
    if (j.contains("curves")) {
        if (!j["curves"].is_array()) return error = "curves: expected an array", false;
        for (const Json& cj : j["curves"]) {
            MotionCurve c;
            if (!cj.is_object()) return error = "curves: expected objects", false;
            c.node = cj.value("node", "");
            const std::string prop = cj.value("property", "");
            if (prop == "position") c.property = CurveProperty::Position;
            else if (prop == "rotation") c.property = CurveProperty::Rotation;
            else if (prop == "scale") c.property = CurveProperty::Scale;
            else if (prop.rfind("float:", 0) == 0) c.property = CurveProperty::MaterialFloat, c.param = prop.substr(6);
            else if (prop.rfind("vector:", 0) == 0) c.property = CurveProperty::MaterialVector, c.param = prop.substr(7);
            else return error = "curves: unknown property \"" + prop + "\"", false;
            if ((c.property == CurveProperty::MaterialFloat || c.property == CurveProperty::MaterialVector) &&
                c.param.empty())
                return error = "curves: empty material parameter name", false;
            if (cj.contains("blend")) {
                const Json& b = cj["blend"];
                if (b == "step") c.blend = KeyBlend::Step;
                else if (b != "linear") return error = "curves: blend must be \"linear\" or \"step\", got " + b.dump(), false;
            }
            if (cj.contains("slot")) {
                if (!cj["slot"].is_number_integer() || cj["slot"].get<int>() < 0)
                    return error = "curves: slot must be a non-negative integer", false;
                c.slot = cj["slot"].get<int>();
            }
            // A missing "keys" arrives as null and is refused by readKeys, so back() on the next
            // line has a key to read.
            if (!readKeys(cj.value("keys", Json()), c.property, c.keys, error)) return false;
            lastKey = std::max(lastKey, c.keys.back().time);
            curves.push_back(std::move(c));
        }
    }
    if (j.contains("root")) {
        if (!readKeys(j["root"], CurveProperty::Position, root, error)) return error = "root " + error, false;
        lastKey = std::max(lastKey, root.back().time);
    }
    if (j.contains("events")) {
        if (!j["events"].is_array()) return error = "events: expected an array", false;
        for (const Json& ej : j["events"]) {
            if (!ej.is_object() || !ej.contains("op") || !ej["op"].is_string() || !ej.contains("time") ||
                !ej["time"].is_number())
                return error = "events: each event needs \"time\" and \"op\", got " + ej.dump(), false;
            MotionEvent e;
            e.time = ej["time"].get<float>();
            e.op = ej["op"].get<std::string>();
            if (ej.contains("arg")) {
                const Json& a = ej["arg"];
                // The integer test comes first because is_number also accepts integers, which
                // would otherwise become floats.
                if (a.is_number_integer()) e.arg = a.get<int>();
                else if (a.is_number()) e.arg = a.get<float>();
                else if (a.is_string()) e.arg = a.get<std::string>();
                else return error = "events: arg must be an int, a float or a string", false;
            }
            // Written as a negated comparison so that NaN fails too.
            if (!(e.time >= 0)) return error = "events: time must not be negative", false;
            lastKey = std::max(lastKey, e.time);
            events.push_back(std::move(e));
        }
    }
    loop = j.value("loop", false);
    length = lastKey;
    if (j.contains("length")) {
        if (!j["length"].is_number() || !(j["length"].get<double>() >= 0))
            return error = "length: expected a number >= 0", false;
        length = j["length"].get<float>();
    }
    // Runs once the length is final, since an explicit one may cut the clip short: an event at 1.8
    // is refused with length 1.5. Without an explicit length, events have already stretched the
    // clip to reach them. An event exactly at the end is accepted.
    for (const MotionEvent& e : events)
        if (e.time > length) return error = "events: '" + e.op + "' lies after the clip's end", false;
    return true;
}

std::shared_ptr<const Motion> Motion::load(std::string_view name, std::string& error) {
    return loadJsonAsset<Motion>("anim/motions", name, error);
}

namespace {
// The variable exists for its initializer, which registers the asset kind during static
// initialization.
const bool registered = registerAssetKind<Motion>();
}  // namespace

}  // namespace quorvel
