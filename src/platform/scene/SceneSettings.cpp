/*
 * Converts the settings block of a scene to a SceneSettings value and back to JSON. Reading goes
 * through the whole block instead of stopping at the first bad key, and each problem adds a line
 * to the caller's vector. The returned struct carries no sign of failure, so a caller has to look
 * at that vector.
 */
#include "platform/scene/SceneSettings.h"

namespace quorvel {
namespace {

// The member passed as out picks the codec, so fogOn is read as a bool and fogColour as a Colour.
// An absent key returns before the codec runs and leaves the default in place.
template <class T>
void readKey(const Json& obj, const char* key, T& out, const std::string& where, std::vector<std::string>& errors) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    FieldContext ctx;
    if (!FieldCodec<T>::read(out, *it, ctx)) errors.push_back(where + key + ": " + ctx.lastError);
}

void unknownKeys(const Json& obj, std::initializer_list<const char*> known, const std::string& where,
                 std::vector<std::string>& errors) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) errors.push_back(where + it.key() + ": unknown key");
    }
}

}  // namespace

SceneSettings SceneSettings::read(const Json& j, const std::string& file, std::vector<std::string>& errors) {
    SceneSettings s;
    const std::string where = file + ": settings.";
    if (!j.is_object()) {
        errors.push_back(file + ": settings: expected an object, got " + jsonTypeName(j));
        return s;
    }
    unknownKeys(j, {"ambientIntensity", "reflectionIntensity", "fog"}, where, errors);
    readKey(j, "ambientIntensity", s.ambientIntensity, where, errors);
    readKey(j, "reflectionIntensity", s.reflectionIntensity, where, errors);
    if (auto fog = j.find("fog"); fog != j.end()) {
        if (!fog->is_object()) {
            errors.push_back(where + "fog: expected an object, got " + jsonTypeName(*fog));
            // The intensities read above are kept, and the fog stays at its defaults.
            return s;
        }
        const std::string fogWhere = where + "fog.";
        unknownKeys(*fog, {"on", "start", "end", "colour"}, fogWhere, errors);
        readKey(*fog, "on", s.fogOn, fogWhere, errors);
        readKey(*fog, "start", s.fogStart, fogWhere, errors);
        readKey(*fog, "end", s.fogEnd, fogWhere, errors);
        readKey(*fog, "colour", s.fogColour, fogWhere, errors);
    }
    return s;
}

// Uses the key names and nesting that read accepts, so a new setting needs an entry here, in read
// and in the list of known keys.
Json SceneSettings::toJson() const {
    return Json{{"ambientIntensity", ambientIntensity},
                {"reflectionIntensity", reflectionIntensity},
                {"fog",
                 {{"on", fogOn},
                  {"start", fogStart},
                  {"end", fogEnd},
                  {"colour", FieldCodec<Colour>::write(fogColour)}}}};
}

}  // namespace quorvel
