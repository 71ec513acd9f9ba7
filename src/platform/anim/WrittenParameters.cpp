#include "platform/anim/WrittenParameters.h"

#include <string>
#include <vector>

#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"

namespace quorvel {
namespace {

ParamType paramTypeOf(AnimParamKind k) {
    switch (k) {
        case AnimParamKind::Float: return ParamType::Float;
        case AnimParamKind::Int: return ParamType::Int;
        case AnimParamKind::Bool: return ParamType::Bool;
        case AnimParamKind::Trigger: return ParamType::Trigger;
    }
    return ParamType::Float;
}

bool holdsType(const SceneObject& o, std::string_view typeName) {
    for (const auto& c : o.components())
        for (const TypeInfo* t = &c->typeInfo(); t; t = t->base)
            if (t->name == typeName) return true;
    return false;
}

// The type in `c`'s chain that declares writes, or null.
const TypeInfo* writerType(const Component& c) {
    for (const TypeInfo* t = &c.typeInfo(); t; t = t->base)
        if (!t->animWrites.empty()) return t;
    return nullptr;
}

// Does `writer` write on this controller: the one its object holds (or, for a type writing on
// another object's controller, the nearest holder at or above it, or the first controller at or
// below it)? Below, inactive objects count: the writer may find them once they are switched on.
bool writesHere(const Component& writer, const TypeInfo& type, const AnimationController& controller) {
    const SceneObject& here = controller.object();
    if (type.animWritesFirstBelow) return writer.object().getComponentInChildren<AnimationController>(true) == &controller;
    if (type.animWritesOnObjectOf.empty()) return &writer.object() == &here;
    for (const SceneObject* o = &writer.object(); o; o = o->parent())
        if (holdsType(*o, type.animWritesOnObjectOf)) return o == &here;
    return false;
}

using Writers = std::vector<std::pair<const Component*, const TypeInfo*>>;

void collectWriters(const SceneObject& o, const AnimationController& controller, Writers& out) {
    for (const auto& c : o.components())
        if (const TypeInfo* t = writerType(*c); t && writesHere(*c, *t, controller)) out.emplace_back(c.get(), t);
    for (const SceneObject* child : o.children()) collectWriters(*child, controller, out);
}

}  // namespace

void checkWrittenParameters(const AnimationController& controller, CheckContext& ctx) {
    Writers writers;
    collectWriters(controller.object(), controller, writers);
    // Writers above that reach down to their first controller.
    for (const SceneObject* o = controller.object().parent(); o; o = o->parent())
        for (const auto& c : o->components())
            if (const TypeInfo* t = writerType(*c); t && t->animWritesFirstBelow && writesHere(*c, *t, controller))
                writers.emplace_back(c.get(), t);
    const AnimationGraph* graph = controller.controller.get();
    const std::string asset = "\"anim:" + controller.controller.name + "\"";
    for (const auto& [writer, type] : writers) {
        const std::vector<AnimParamWrite>& writes = type->animWrites;
        if (!graph) {
            ctx.error("controller: not set, but " + type->name + " writes parameters (\"" + writes[0].name + "\", ...)");
            continue;
        }
        for (std::size_t i = 0; i < writes.size(); ++i) {
            const std::string_view name = writes[i].name;
            bool seen = false;  // a name written as two kinds is looked at once, with both
            for (std::size_t k = 0; k < i && !seen; ++k) seen = name == writes[k].name;
            if (seen) continue;
            std::string kinds;
            bool kindMatches = false;
            const int id = graph->findParam(name);
            for (std::size_t k = i; k < writes.size(); ++k) {
                if (writes[k].name != name) continue;
                const ParamType written = paramTypeOf(writes[k].kind);
                kinds += std::string(kinds.empty() ? "" : " and ") + (written == ParamType::Int ? "an " : "a ") +
                         enumName(written);
                if (id >= 0 && graph->params[static_cast<std::size_t>(id)].type == written) kindMatches = true;
            }
            if (id < 0)
                ctx.error("controller: " + asset + " has no parameter \"" + std::string(name) + "\", which " +
                          type->name + " writes as " + kinds);
            else if (!kindMatches)
                ctx.error("controller: " + asset + " declares \"" + std::string(name) + "\" as " +
                          enumName(graph->params[static_cast<std::size_t>(id)].type) + ", but " + type->name +
                          " writes it as " + kinds);
        }
    }
}

}  // namespace quorvel
