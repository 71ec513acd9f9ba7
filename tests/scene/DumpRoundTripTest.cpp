// What the state dump writes, the loader takes back: every dumped field, read
// into a fresh component of the same type, writes the same value again.
#include <gtest/gtest.h>

#include "platform/core/TypeInfo.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/StateDump.h"
#include "scene/AssetsFixture.h"
#include "scene/FieldProbe.h"

namespace quorvel::test {
namespace {

// Dumped references are object paths; they resolve in the world the dump came from.
class DumpContext final : public FieldContext {
public:
    // Keeps a reference to the world, so the world has to outlive the context; readBack builds one
    // per field and drops it on return.
    explicit DumpContext(World& world) : world_(world) {}
    // Looks the path up in the live world. A miss goes through error(), whose text readBack later
    // prints from lastError, and null is returned.
    SceneObject* resolveObject(std::string_view path) override {
        SceneObject* o = world_.find(path);
        if (!o) error("no object at \"" + std::string(path) + "\"");
        return o;
    }
    // Finds the object first, then the component on it by type. A missing object was already
    // reported by resolveObject, so the second error is raised just when the object exists but
    // lacks the component.
    Component* resolveComponent(std::string_view path, const TypeInfo& type) override {
        SceneObject* o = resolveObject(path);
        Component* c = o ? o->getComponent(type) : nullptr;
        if (o && !c) error("no " + type.name + " at \"" + std::string(path) + "\"");
        return c;
    }
    // The loader fills why when it returns no asset, and that text becomes the context's error.
    std::shared_ptr<const void> resolveAsset(std::string_view kind, std::string_view name) override {
        std::string why;
        auto asset = Assets::get().load(kind, name, why);
        if (!asset) error(why);
        return asset;
    }

private:
    World& world_;
};

// Reads `value` into `fresh` and writes it again; a line saying what differed, or empty.
std::string readBack(World& world, Component& fresh, const FieldInfo& field, const Json& value) {
    // A new context for each field, so an error from an earlier field cannot show up in this one's
    // message.
    DumpContext ctx(world);
    if (!field.read(fresh, value, ctx)) return "dumped " + value.dump() + ", refused: " + ctx.lastError;
    // The comparison is between two JSON values, not two C++ values, so one function serves
    // numbers, lists, references and assets alike.
    const Json again = field.write(fresh);
    if (again != value) return "dumped " + value.dump() + ", read back as " + again.dump();
    return {};
}

// Every dumped field of every component, read into fresh components kept in a batch (no hook runs).
std::vector<std::string> roundTrip(World& world, const Json& dump) {
    std::vector<std::string> problems;
    ObjectBatch batch;
    // Scratch belongs to the batch, so discarding the batch at the end removes it together with
    // the components added to it.
    SceneObject* scratch = world.createObject("Scratch", nullptr, &batch);
    for (const auto& o : dump["objects"])
        for (const auto& c : o["components"]) {
            // The dump names types by string; an unregistered name gives null, which the next line
            // tests before using it.
            const TypeInfo* type = TypeRegistry::get().find(c["type"].get<std::string>());
            Component* fresh = type && type->create ? scratch->addComponent(*type) : nullptr;
            if (!fresh) continue;  // engine-made components of abstract types
            for (const auto& [name, value] : c["fields"].items()) {
                const FieldInfo* field = type->findField(name);
                // Runtime fields, and names the type does not know, are passed over, so the round
                // trip says nothing about them.
                if (!field || field->runtime) continue;
                if (std::string why = readBack(world, *fresh, *field, value); !why.empty())
                    problems.push_back(o["path"].get<std::string>() + ": " + type->name + "." + name + ": " + why);
            }
        }
    // Leaves the world as it was before the call, without the scratch object.
    world.discard(batch);
    return problems;
}

// Each case loads a scene in a new world. Cases without an error must load, and their dump must
// read back with no difference; cases with one must fail with exactly that error.
TEST(DumpRoundTrip, WhatAScene_sDumpHoldsLoadsBack) {
    struct Case {
        const char* what;
        const char* scene;
        const char* error;  // the one load error, or null when the scene loads
    };
    // 0.7 and 0.1 have no exact float form, so the first case would show a write that is not
    // stable after a read. In the last case 18446744073709551615 is 2^64 - 1, which would turn
    // into -1 if squeezed into a signed 64-bit integer; the expected message keeps the full
    // number.
    const std::vector<Case> cases = {
        {"every field kind, enumerations by name",
         R"({ "objects": [ { "id": "a", "name": "A", "components": [ { "type": "FieldProbe",
              "count": 2, "speed": 0.7, "label": "hi", "flag": true, "offset": [0.1, 1, -2], "list": [4, 5],
              "mood": "Angry", "target": "#b", "peer": "#b/FieldProbe", "any": "#b", "spawn": "template:Crate" } ] },
            { "id": "b", "name": "B", "components": [ { "type": "FieldProbe" }, { "type": "Light", "lightType": "spot" } ] } ] })",
         nullptr},
        {"enumerations by number", R"({ "objects": [ { "name": "A", "components": [
              { "type": "FieldProbe", "mood": 1 }, { "type": "Light", "lightType": 2 } ] } ] })",
         nullptr},
        {"a number no enumeration value has",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "Light", "lightType": 123456789 } ] } ] })",
         "scenes/S.json: A: Light.lightType: 123456789 is not a value of the enumeration; expected one of "
         "directional (0), point (1), spot (2)"},
        {"a negative one", R"({ "objects": [ { "name": "A", "components": [ { "type": "FieldProbe", "mood": -1 } ] } ] })",
         "scenes/S.json: A: FieldProbe.mood: -1 is not a value of the enumeration; expected one of Calm (0), Angry (1)"},
        {"the largest 64-bit number",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "FieldProbe", "mood": 18446744073709551615 } ] } ] })",
         "scenes/S.json: A: FieldProbe.mood: 18446744073709551615 is not a value of the enumeration; expected one of "
         "Calm (0), Angry (1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssetsFixture assets;
        // The first case refers to template:Crate, so the file must exist before the scene loads.
        assets.templ("Crate", R"({ "name": "Crate" })");
        assets.scene("S", c.scene);
        TestWorld tw;
        const bool loaded = SceneManager::of(tw.world()).loadNow("S");
        if (c.error) {
            EXPECT_FALSE(loaded);
            // Compares the whole list, so an additional error fails the case too.
            EXPECT_EQ(SceneManager::of(tw.world()).lastErrors(), std::vector<std::string>{c.error});
            continue;
        }
        ASSERT_TRUE(loaded) << tw.log().joined();
        // The dump is taken as an argument, before roundTrip creates its Scratch object, so
        // Scratch is not among the dumped objects.
        EXPECT_EQ(roundTrip(tw.world(), dumpState(tw.world())), std::vector<std::string>{});
    }
}

// Every registered type's construction defaults, written and read back.
TEST(DumpRoundTrip, DefaultsOfEveryRegisteredTypeReadBack) {
    TestWorld tw;
    ObjectBatch batch;
    SceneObject* holder = tw.world().createObject("Holder", nullptr, &batch);
    std::vector<std::string> problems;
    int types = 0;
    for (const TypeInfo* type : TypeRegistry::get().all()) {
        if (!type->create) continue;
        // Two instances of the type: original keeps its construction defaults and is written from,
        // fresh is read into.
        Component* original = holder->addComponent(*type);
        Component* fresh = holder->addComponent(*type);
        if (!original || !fresh) continue;
        ++types;
        for (const FieldInfo* field : type->allFields())
            if (!field->runtime)
                if (std::string why = readBack(tw.world(), *fresh, *field, field->write(*original)); !why.empty())
                    problems.push_back(type->name + "." + field->name + ": " + why);
    }
    tw.world().discard(batch);
    // Without this, an empty registry would pass with no type tried.
    EXPECT_GT(types, 5);
    EXPECT_EQ(problems, std::vector<std::string>{});
}

}  // namespace
}  // namespace quorvel::test
