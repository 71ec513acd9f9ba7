/*
 * Compiles a shader in smaller forms that hold just the features a draw needs, and falls back to
 * the full form where that is not possible. Loading expands the includes, builds the full program
 * and scans the text for the feature macros it mentions. A later request is cut down to those
 * features and packed into a key; the first request for a key compiles the sources with matching
 * #define lines, and later ones reuse the result. Load must succeed before programs are asked for,
 * since it provides the sources, the scan and the fallback.
 */
#include "platform/gfx/gl/ShaderVariants.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/gfx/gl/GlShader.h"

namespace quorvel {
namespace {

// ShaderFeatures::key() gives the light count four bits, which hold at most 15; raising this limit
// beyond what fits would make keys collide.
constexpr int kMaxLights = 8;

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Finds the word standing alone: HAS_FOG is not found inside HAS_FOG_COLOUR. After a rejected
// match the search resumes one character on, so a later whole word still counts.
bool hasWord(std::string_view text, std::string_view word) {
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const bool before = at > 0 && isWordChar(text[at - 1]);
        const bool after = at + word.size() < text.size() && isWordChar(text[at + word.size()]);
        if (!before && !after) return true;
    }
    return false;
}

// The source's lines without comments and without #define / #undef lines: where a macro
// that is only defined (Features.glsl) does not count as used.
std::string usesOnly(const std::string& source) {
    std::string out;
    std::istringstream in(source);
    std::string line;
    // Lives outside the line loop because a block comment may run over several lines.
    bool inBlock = false;
    while (std::getline(in, line)) {
        std::string kept;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (inBlock) {
                // The extra step skips the second character of the mark, so the slash of a closing
                // mark is not kept as code.
                if (line.compare(i, 2, "*/") == 0) inBlock = false, ++i;
            } else if (line.compare(i, 2, "/*") == 0) {
                inBlock = true, ++i;
            } else if (line.compare(i, 2, "//") == 0) {
                break;
            } else {
                kept += line[i];
            }
        }
        const std::size_t start = kept.find_first_not_of(" \t");
        if (start != std::string::npos && kept[start] == '#') {
            // Spaces may stand between '#' and the directive, so "#  define" is recognised too.
            // Lines such as #ifdef HAS_FOG are kept, as they are what counts as a use.
            const std::size_t word = kept.find_first_not_of(" \t", start + 1);
            if (word != std::string::npos && (kept.compare(word, 6, "define") == 0 || kept.compare(word, 5, "undef") == 0))
                continue;
        }
        out += kept;
        out += '\n';
    }
    return out;
}

}  // namespace

// Bits 0-3 hold the light count, 4-7 the shadow light plus one, and 8-14 one flag each. Two
// lights, shadow light 0 and fog give 2 + 16 + 1024 = 1042. A new feature needs a bit of its own,
// or two different programs would share a cache entry.
std::uint32_t ShaderFeatures::key() const {
    const auto bit = [](bool on, int at) { return on ? 1u << at : 0u; };
    const auto lightsBits = static_cast<std::uint32_t>(std::clamp(lights, 0, kMaxLights));
    // Adding one turns -1, no shadow light, into 0, so it differs from light 0, which is stored as
    // 1.
    const auto shadowBits = static_cast<std::uint32_t>(std::clamp(shadowLight + 1, 0, kMaxLights));
    return lightsBits | shadowBits << 4 | bit(pointLights, 8) | bit(spotLights, 9) | bit(fog, 10) | bit(specular, 11) |
           bit(texture, 12) | bit(cutout, 13) | bit(skin, 14);
}

std::string ShaderFeatures::defines() const {
    std::string out = "#define VARIANT 1\n";
    const int count = std::clamp(lights, 0, kMaxLights);
    if (count > 0) out += "#define HAS_LIGHTS\n#define LIGHT_COUNT " + std::to_string(count) + "\n";
    // SHADOW_LIGHT is left undefined unless it names one of the LIGHT_COUNT lights, so the shader
    // cannot index past them.
    if (shadowLight >= 0 && shadowLight < count) out += "#define SHADOW_LIGHT " + std::to_string(shadowLight) + "\n";
    if (pointLights) out += "#define HAS_POINT_LIGHTS\n";
    if (spotLights) out += "#define HAS_SPOT_LIGHTS\n";
    if (fog) out += "#define HAS_FOG\n";
    if (specular) out += "#define HAS_SPECULAR\n";
    if (texture) out += "#define HAS_TEXTURE\n";
    if (cutout) out += "#define HAS_CUTOUT\n";
    if (skin) out += "#define HAS_SKIN\n";
    return out;
}

// The result says what the source can make use of, not what to draw: lights is 8 or 0 and
// shadowLight 0 or -1, and within() tests them just as yes or no.
ShaderFeatures ShaderFeatures::usedBy(const std::string& source) {
    const std::string code = usesOnly(source);
    ShaderFeatures f;
    f.lights = hasWord(code, "HAS_LIGHTS") || hasWord(code, "LIGHT_COUNT") ? kMaxLights : 0;
    f.shadowLight = hasWord(code, "SHADOW_LIGHT") ? 0 : -1;
    f.pointLights = hasWord(code, "HAS_POINT_LIGHTS");
    f.spotLights = hasWord(code, "HAS_SPOT_LIGHTS");
    f.fog = hasWord(code, "HAS_FOG");
    f.specular = hasWord(code, "HAS_SPECULAR");
    f.texture = hasWord(code, "HAS_TEXTURE");
    f.cutout = hasWord(code, "HAS_CUTOUT");
    f.skin = hasWord(code, "HAS_SKIN");
    return f;
}

// Requests that differ in features the shader ignores become equal here and share one program:
// without HAS_FOG in the source, fog on and fog off give the same key. Point and spot flags also
// fall away when no light is left.
ShaderFeatures ShaderFeatures::within(const ShaderFeatures& used) const {
    ShaderFeatures f;
    f.lights = used.lights > 0 ? std::clamp(lights, 0, kMaxLights) : 0;
    // A shadow light outside the lights drawn reads no map.
    f.shadowLight = used.shadowLight >= 0 && shadowLight < f.lights ? std::max(shadowLight, -1) : -1;
    f.pointLights = pointLights && used.pointLights && f.lights > 0;
    f.spotLights = spotLights && used.spotLights && f.lights > 0;
    f.fog = fog && used.fog;
    f.specular = specular && used.specular;
    f.texture = texture && used.texture;
    f.cutout = cutout && used.cutout;
    f.skin = skin && used.skin;
    return f;
}

// GLSL allows nothing but blanks and comments before #version, so the defines go on the line after
// it, or at the very front when the source has none.
std::string withDefines(const std::string& source, const std::string& defines) {
    std::size_t at = 0;
    while (at < source.size()) {
        std::size_t end = source.find('\n', at);
        if (end == std::string::npos) end = source.size();
        const std::string_view line(source.data() + at, end - at);
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start != std::string_view::npos && line.substr(start).rfind("#version", 0) == 0) {
            std::string out = source.substr(0, end);
            out += '\n';
            out += defines;
            // When #version is the last line and has no newline, end equals the size and there is
            // no rest to append.
            if (end < source.size()) out += source.substr(end + 1);
            return out;
        }
        at = end + 1;
    }
    return defines + source;
}

bool GlShaderVariants::load(const std::string& dir, const std::string& name, std::string& error) {
    name_ = name;
    const std::string vpath = dir + "/" + name + ".vert", fpath = dir + "/" + name + ".frag";
    if (!readShaderFile(vpath, vertex_)) return error = vpath + ": cannot read the shader", false;
    if (!readShaderFile(fpath, fragment_)) return error = fpath + ": cannot read the shader", false;
    std::string why;
    if (!GlShader::expandIncludes(dir, vertex_, why)) return error = vpath + ": " + why, false;
    if (!GlShader::expandIncludes(dir, fragment_, why)) return error = fpath + ": " + why, false;
    if (!full_.build(vertex_, fragment_, why)) return error = dir + "/" + name + ": " + why, false;
    // Scanned after the includes are expanded, so a macro used in a shared part counts as well.
    takesVariants_ = hasWord(usesOnly(vertex_ + fragment_), "VARIANT");
    used_ = ShaderFeatures::usedBy(vertex_ + fragment_);
    if (!takesVariants_) {
        // Nothing to vary: the sources are not needed again.
        vertex_.clear();
        fragment_.clear();
    }
    return true;
}

GlShader* GlShaderVariants::get(const ShaderFeatures& features) {
    // Must come before any building: load() has emptied the sources of such a shader.
    if (!takesVariants_) return &full_;
    const ShaderFeatures used = features.within(used_);
    const std::uint32_t key = used.key();
    auto it = variants_.find(key);
    // A null entry marks a variant that failed to build; it is answered with the full form and not
    // compiled or logged again.
    if (it != variants_.end()) return it->second ? it->second.get() : &full_;
    auto shader = std::make_unique<GlShader>();
    const std::string defines = used.defines();
    std::string error;
    if (!shader->build(withDefines(vertex_, defines), withDefines(fragment_, defines), error)) {
        std::string flat = defines;
        std::replace(flat.begin(), flat.end(), '\n', ' ');
        logError("renderer: shader '", name_, "' with ", flat, ": ", error, "; drawn with its full form");
        shader.reset();
    }
    // Stored even when null, which is what records the failure. The cache keeps ownership, so
    // callers must not delete the returned pointer.
    auto& slot = variants_[key];
    slot = std::move(shader);
    return slot ? slot.get() : &full_;
}

}  // namespace quorvel
