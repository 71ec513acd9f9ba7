/*
 * Reads a ragdoll description from JSON, checks it strictly and registers it as an asset kind.
 * Each part is filled from its own object, with an optional nested link, and is added to the list
 * only after all its fields pass. The readers share one convention: a missing key keeps the value
 * already in the part, while a bad one puts its full path in the error and returns false, which
 * ends the parse. Unknown keys are errors too, so a misspelt field is reported instead of silently
 * leaving a default.
 */
#include "platform/physics/RagdollDescription.h"

#include <cmath>

#include "platform/core/AssetJson.h"

namespace quorvel {
namespace {

// Returns true for an absent key and leaves out untouched, so the caller's default stands.
bool readFloat(const Json& j, const char* key, float& out, bool positive, const std::string& where, std::string& error) {
    if (!j.contains(key)) return true;
    const Json& v = j[key];
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
        error = where + "." + key + ": expected a finite number, got " + v.dump();
        return false;
    }
    out = v.get<float>();
    // Tested after narrowing to float, so a tiny double such as 1e-60, which becomes 0 as a float,
    // is rejected as well.
    if (positive && !(out > 0)) {
        error = where + "." + key + ": " + v.dump() + " must be positive";
        return false;
    }
    return true;
}

// Follows the same rules as readFloat for three components. They are written one at a time: with
// positive set, [1, 0, 2] stores 1 and 0 before failing, so out must not be used after a false
// return.
bool readVec(const Json& j, const char* key, Vec3& out, bool positive, const std::string& where, std::string& error) {
    if (!j.contains(key)) return true;
    const Json& v = j[key];
    if (!v.is_array() || v.size() != 3) {
        error = where + "." + key + ": expected 3 numbers, got " + v.dump();
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!v[static_cast<std::size_t>(i)].is_number() || !std::isfinite(v[static_cast<std::size_t>(i)].get<double>())) {
            error = where + "." + key + ": expected finite numbers, got " + v.dump();
            return false;
        }
        out[i] = v[static_cast<std::size_t>(i)].get<float>();
        if (positive && !(out[i] > 0)) {
            error = where + "." + key + ": " + v.dump() + " must be positive";
            return false;
        }
    }
    return true;
}

bool readLink(const Json& j, RagdollPart& p, const std::string& where, std::string& error) {
    if (!j.is_object()) return error = where + ": expected an object", false;
    // One key list serves both link types, so a hinge may carry swingSpan1 without an error. A new
    // link field has to be added here as well as read below.
    for (const auto& [key, v] : j.items())
        if (key != "type" && key != "axis" && key != "twistAxis" && key != "swingSpan1" && key != "swingSpan2" &&
            key != "twistSpan" && key != "min" && key != "max")
            return error = where + "." + key + ": unknown field", false;
    // The type decides which key supplies the axis, twistAxis or axis; both end up in p.axis.
    const std::string type = j.value("type", std::string("coneTwist"));
    if (type == "coneTwist") {
        p.link = RagdollLink::ConeTwist;
        if (!readVec(j, "twistAxis", p.axis, false, where, error)) return false;
    } else if (type == "hinge") {
        p.link = RagdollLink::Hinge;
        if (!readVec(j, "axis", p.axis, false, where, error)) return false;
    } else {
        return error = where + ".type: \"" + type + "\" is not coneTwist or hinge", false;
    }
    // Compares the squared length, so an axis shorter than about 1e-6 counts as zero: [0, 0, 1e-7]
    // gives 1e-14 and fails. The default axis goes through the same test when the key is absent.
    if (glm::dot(p.axis, p.axis) < 1e-12f) return error = where + ": the axis must not be zero", false;
    // The chain stops at the first failure, which keeps that field's error message. The limits are
    // compared last, once both are read, so a link giving only min is checked against the default
    // max; equal limits pass.
    return readFloat(j, "swingSpan1", p.swingSpan1, false, where, error) &&
           readFloat(j, "swingSpan2", p.swingSpan2, false, where, error) &&
           readFloat(j, "twistSpan", p.twistSpan, false, where, error) && readFloat(j, "min", p.min, false, where, error) &&
           readFloat(j, "max", p.max, false, where, error) &&
           (p.min <= p.max || (error = where + ": min " + std::to_string(p.min) + " is above max", false));
}

}  // namespace

bool RagdollDescription::fromJson(const Json& j, std::string& error) {
    if (!j.is_object() || !j.contains("parts") || !j["parts"].is_array() || j["parts"].empty())
        return error = "parts: expected a non-empty array", false;
    for (const auto& [key, v] : j.items())
        if (key != "parts") return error = key + ": unknown field", false;
    for (std::size_t i = 0; i < j["parts"].size(); ++i) {
        const Json& e = j["parts"][i];
        // Prefix for this part's errors; a bad limit in the third part is reported under
        // parts[2].link.
        const std::string where = "parts[" + std::to_string(i) + "]";
        if (!e.is_object()) return error = where + ": expected an object", false;
        for (const auto& [key, v] : e.items())
            if (key != "joint" && key != "shape" && key != "center" && key != "size" && key != "radius" &&
                key != "height" && key != "mass" && key != "link")
                return error = where + "." + key + ": unknown field", false;
        RagdollPart p;
        if (!e.contains("joint") || !e["joint"].is_string() || e["joint"].get<std::string>().empty())
            return error = where + ".joint: expected the path of a joint", false;
        p.joint = e["joint"].get<std::string>();
        // Compares the path text with the parts accepted so far, so one path cannot be given two
        // bodies.
        for (const RagdollPart& other : parts)
            if (other.joint == p.joint) return error = where + ".joint: \"" + p.joint + "\" has a body already", false;
        const std::string shape = e.value("shape", std::string("capsule"));
        if (shape == "box") p.shape = RagdollShape::Box;
        else if (shape == "sphere") p.shape = RagdollShape::Sphere;
        else if (shape == "capsule") p.shape = RagdollShape::Capsule;
        else return error = where + ".shape: \"" + shape + "\" is not box, sphere or capsule", false;
        // Dimensions are checked whatever the shape is, so a sphere with a negative height is
        // still refused.
        if (!readVec(e, "center", p.center, false, where, error) || !readVec(e, "size", p.size, true, where, error) ||
            !readFloat(e, "radius", p.radius, true, where, error) ||
            !readFloat(e, "height", p.height, true, where, error) || !readFloat(e, "mass", p.mass, true, where, error))
            return false;
        if (e.contains("link") && !readLink(e["link"], p, where + ".link", error)) return false;
        parts.push_back(std::move(p));
    }
    return true;
}

std::shared_ptr<const RagdollDescription> RagdollDescription::load(std::string_view name, std::string& error) {
    return loadJsonAsset<RagdollDescription>("ragdolls", name, error);
}

namespace {
// The constant exists for its initializer, which registers the kind during static initialization.
const bool registered = registerAssetKind<RagdollDescription>();
}

}  // namespace quorvel
