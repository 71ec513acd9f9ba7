/*
 * Reads the settings from JSON field by field, writes them back under the same keys, and turns a
 * distance into a fog factor. Reading does not stop at a bad field: each problem adds a line to
 * the caller's list and the remaining fields are still applied.
 */
#include "platform/gfx/SceneSettings.h"

#include <algorithm>

namespace quorvel {

namespace {
// `where` is the dotted prefix of the message: "settings.fog." with key "end" gives
// "settings.fog.end: " and the codec's reason.
template <class T>
void readInto(const Json& j, const char* key, T& out, const std::string& where, std::vector<std::string>& errors) {
    if (!j.contains(key)) return;
    FieldContext ctx;
    if (!FieldCodec<T>::read(out, j[key], ctx)) errors.push_back(where + key + ": " + ctx.lastError);
}
}  // namespace

bool SceneSettings::fromJson(const Json& j, std::vector<std::string>& errors) {
    // The list may already hold lines from earlier reads, so success means that it did not grow,
    // not that it is empty.
    const std::size_t before = errors.size();
    if (!j.is_object()) {
        errors.push_back("settings: expected an object");
        return false;
    }
    // A new setting needs its key here as well as a readInto() call, or files that use it are
    // reported as having an unknown field.
    for (const auto& [key, v] : j.items())
        if (key != "ambientIntensity" && key != "reflectionIntensity" && key != "ambientColour" && key != "fog")
            errors.push_back("settings." + key + ": unknown field");
    readInto(j, "ambientIntensity", ambientIntensity, "settings.", errors);
    readInto(j, "reflectionIntensity", reflectionIntensity, "settings.", errors);
    readInto(j, "ambientColour", ambientColour, "settings.", errors);
    if (j.contains("fog")) {
        const Json& f = j["fog"];
        if (!f.is_object()) {
            errors.push_back("settings.fog: expected an object");
        } else {
            for (const auto& [key, v] : f.items())
                if (key != "on" && key != "start" && key != "end" && key != "colour")
                    errors.push_back("settings.fog." + key + ": unknown field");
            readInto(f, "on", fog.on, "settings.fog.", errors);
            readInto(f, "start", fog.start, "settings.fog.", errors);
            readInto(f, "end", fog.end, "settings.fog.", errors);
            readInto(f, "colour", fog.colour, "settings.fog.", errors);
        }
    }
    // False can still mean that some fields were changed, since the good ones are kept.
    return errors.size() == before;
}

Json SceneSettings::toJson() const {
    return Json{{"ambientIntensity", ambientIntensity},
                {"reflectionIntensity", reflectionIntensity},
                {"ambientColour", FieldCodec<Vec4>::write(ambientColour)},
                {"fog",
                 {{"on", fog.on}, {"start", fog.start}, {"end", fog.end}, {"colour", FieldCodec<Vec4>::write(fog.colour)}}}};
}

float SceneSettings::fogAmount(float distance) const {
    if (!fog.on) return 0;
    // An empty or reversed range would divide by zero or flip the ramp, so it becomes a step: with
    // start and end both 50, 49 gives 0 and 50 gives 1.
    if (fog.end <= fog.start) return distance >= fog.end ? 1.f : 0.f;
    // With start 0 and end 300, a distance of 75 gives 0.25.
    return std::clamp((distance - fog.start) / (fog.end - fog.start), 0.f, 1.f);
}

}  // namespace quorvel
