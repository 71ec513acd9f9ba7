// Scene files that load (and what they build) and broken ones (and the exact error).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Trace.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/StateDump.h"
#include "scene/AssetsFixture.h"
#include "scene/DumpLookup.h"
#include "scene/FieldProbe.h"

namespace quorvel::test {
namespace {

// Writes small JSON scenes into a temporary asset tree, loads them through SceneManager in a
// TestWorld and checks what came of it. Loads that succeed are judged by the world itself or by
// its dump, looked up by object path, component type and field name. Loads that fail are judged by
// lastErrors() and, in the big table, by the log and an untouched current scene. The last part of
// the path is timing: a load asked for during a frame, or through load(), takes effect when step()
// ends that frame. Assets have to be written before the load that names them, and the trace
// capture has to start before the loads it records.
struct Expect {
    std::string path, type, field;
    // Compared with the dumped form, not the text in the scene file: a reference set as "#b" is
    // dumped as the path of the object it reached, "B", and an unset one as null.
    Json value;
};

// One scene that must load. The path list is compared whole, so an extra or missing object fails
// the row, while fields names just the values that row is about.
struct GoodCase {
    // Shown by SCOPED_TRACE beside a failure, since the rows share the same assertions.
    const char* what;
    const char* scene;
    std::vector<std::string> paths;  // every object, in tree order
    std::vector<Expect> fields;
};

// Holds a reference to its own child. One row places it in a scene where another object also has
// the id "lid" and repeats "#lid" in the entry's overrides; both must mean the Lid inside the
// placed template, so the expected target is Crate1/Lid and not Decoy.
const char* kCrate = R"({ "name": "Crate", "components": [ { "type": "FieldProbe", "target": "#lid" } ],
  "children": [ { "id": "lid", "name": "Lid", "position": [0, 1, 0] } ] })";

// Loads each row into a world of its own, dumps that world once, then checks the tree and the
// listed fields against the dump.
TEST(SceneLoad, GoodScenesBuildTheirObjectsAndFields) {
    // Paths join object names with '/', and a sibling that repeats a name gets a number. In the
    // row with two children named Kid, the second has the id "second", so Root's "#second" must
    // come back as Root/Kid[2], and its child as Root/Kid[2]/Leaf.
    const std::vector<GoodCase> cases = {
        {"omitted fields keep construction defaults",
         R"({ "objects": [ { "name": "A", "components": [ { "type": "FieldProbe", "count": 3 } ] } ] })",
         {"A"},
         {{"A", "FieldProbe", "count", 3}, {"A", "FieldProbe", "speed", 2.5}, {"A", "FieldProbe", "label", "none"},
          {"A", "FieldProbe", "offset", {1.0, 2.0, 3.0}}, {"A", "FieldProbe", "target", nullptr}}},
        {"every field kind",
         R"({ "objects": [ { "id": "a", "name": "A", "components": [ { "type": "FieldProbe",
              "count": 2, "speed": 0.5, "label": "hi", "flag": true, "offset": [0.5, 1, -2], "list": [4, 5],
              "mood": "Angry", "target": "#b", "peer": "#b/FieldProbe", "any": "#b", "spawn": "template:Crate" } ] },
            { "id": "b", "name": "B", "components": [ { "type": "FieldProbe" } ] } ] })",
         {"A", "B"},
         {{"A", "FieldProbe", "count", 2}, {"A", "FieldProbe", "speed", 0.5}, {"A", "FieldProbe", "label", "hi"},
          {"A", "FieldProbe", "flag", true}, {"A", "FieldProbe", "offset", {0.5, 1.0, -2.0}},
          {"A", "FieldProbe", "list", {4, 5}}, {"A", "FieldProbe", "mood", "Angry"},
          {"A", "FieldProbe", "target", "B"}, {"A", "FieldProbe", "peer", "B"}, {"A", "FieldProbe", "any", "B"},
          {"A", "FieldProbe", "spawn", "template:Crate"}}},
        {"references may point forward and down the tree; repeated names get [2]",
         R"({ "objects": [ { "name": "Root", "components": [ { "type": "FieldProbe", "target": "#second" } ],
              "children": [ { "name": "Kid" }, { "id": "second", "name": "Kid", "children": [ { "name": "Leaf" } ] } ] } ] })",
         {"Root", "Root/Kid", "Root/Kid[2]", "Root/Kid[2]/Leaf"},
         {{"Root", "FieldProbe", "target", "Root/Kid[2]"}}},
        {"a template placed in a scene keeps its inner references and takes the entry's overrides",
         R"({ "objects": [ { "id": "lid", "name": "Decoy" },
              { "template": "Crate", "name": "Crate1", "position": [5, 0, 0],
                "components": [ { "type": "FieldProbe", "target": "#lid" } ] } ] })",
         {"Decoy", "Crate1", "Crate1/Lid"},
         {{"Crate1", "FieldProbe", "target", "Crate1/Lid"}}},
        {"an object reference may name a node below the object with that id",
         R"({ "objects": [ { "name": "Rider", "components": [ { "type": "FieldProbe", "target": "#horse/Body/Back" } ] },
              { "id": "horse", "name": "Horse", "children": [ { "name": "Body", "children": [ { "name": "Back" } ] } ] } ] })",
         {"Rider", "Horse", "Horse/Body", "Horse/Body/Back"},
         {{"Rider", "FieldProbe", "target", "Horse/Body/Back"}}},
        {"an empty scene is valid", R"({})", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew inside the loop, as is the world below, so no file or object from one row can
        // satisfy or upset the next.
        AssetsFixture assets;
        // Present for every row, though just two name it: "template:Crate" in a field is resolved
        // during the load, and a missing template file would be an error there.
        assets.templ("Crate", kCrate);
        assets.scene("Good", c.scene);
        TestWorld tw;
        // ASSERT leaves the whole test, so a row that fails to load also ends the rows after it;
        // the log is printed because it carries the load errors.
        ASSERT_TRUE(SceneManager::of(tw.world()).loadNow("Good")) << tw.log().joined();
        const Json dump = dumpState(tw.world());
        std::vector<std::string> paths;
        for (const auto& o : dump["objects"]) paths.push_back(o["path"]);
        // Vector equality checks the order too: a parent comes before its children, and siblings
        // keep their file order.
        EXPECT_EQ(paths, c.paths);
        for (const auto& e : c.fields)
            EXPECT_EQ(dumpedField(dump, e.path, e.type, e.field), e.value) << e.path << " " << e.field;
    }
}

TEST(SceneLoad, ObjectKeysSetPoseActivityTagAndEnabled) {
    AssetsFixture assets;
    // The parent is a root object, which is what allows survivesSceneLoads here. Its position,
    // rotation and scale all differ from the neutral pose, so the child's world position depends
    // on the three together.
    assets.scene("Good", R"({ "objects": [ { "name": "P", "position": [1, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2],
        "tag": "Player", "layer": 3, "survivesSceneLoads": true,
        "children": [ { "name": "C", "position": [0, 0, 1], "active": false,
                        "components": [ { "type": "FieldProbe", "enabled": false } ] } ] } ] })");
    TestWorld tw;
    ASSERT_TRUE(SceneManager::of(tw.world()).loadNow("Good")) << tw.log().joined();
    SceneObject* p = tw.world().find("P");
    // Stops here if the object is missing, because the lines below dereference the pointer.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tag(), "Player");
    EXPECT_EQ(p->layer(), 3);
    EXPECT_TRUE(p->survivesSceneLoads());
    SceneObject* c = p->children().at(0);
    // Two separate switches: the object's own active flag, and the enabled flag of the component
    // on it. The component must still be found on the inactive object.
    EXPECT_FALSE(c->activeSelf());
    EXPECT_FALSE(c->getComponent<FieldProbe>()->enabled());
    // Child one unit forward of a parent turned 90° about Y and scaled 2: two units along +X.
    const Vec3 w = c->position();
    // Local (0, 0, 1) scaled by 2 is (0, 0, 2), turned 90° about Y it is (2, 0, 0), and the
    // parent's own x of 1 makes 3. The tolerance is for rounding in the rotation, which may also
    // leave z slightly off zero.
    EXPECT_NEAR(w.x, 3, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
}

// One scene that must be refused. The text is a std::string, unlike in GoodCase, because some rows
// are built at run time from nested() or long runs of brackets.
struct BadCase {
    const char* what;
    std::string scene;  // written as scenes/Bad.json
    std::string error;  // the first error line, exactly (a trailing '*' matches a prefix)
};

// Builds a chain of objects, each the sole child of the one before, the innermost with an empty
// child list. The JSON depth is 2 + 2 * depth: 200 objects give 402 levels, under the 512 the JSON
// check allows, so the limit of 128 objects is the one that trips. From 256 objects on (514
// levels) the JSON limit would be met instead.
std::string nested(int depth) {
    std::string s = R"({ "objects": [ )";
    for (int i = 0; i < depth; ++i) s += R"({ "name": "N", "children": [ )";
    for (int i = 0; i < depth; ++i) s += "] }";
    return s + "] }";
}

// Loads a working scene first and a broken one over it, then checks the error, the log and that
// the first scene is still the current one.
TEST(SceneLoad, BrokenScenesNameFileObjectAndFieldAndLeaveTheCurrentScene) {
    // An expected line goes from the file to the object's path, then the component and field, then
    // the message, as in "scenes/Bad.json: R/K: FieldProbe.count: ...". Mistakes outside any
    // object, such as an unknown top-level key, have no object path.
    const std::vector<BadCase> cases = {
        {"malformed JSON", R"({ "objects": [ )", "scenes/Bad.json: malformed JSON: *"},
        {"not an object", R"([1, 2])", "scenes/Bad.json: expected a JSON object with \"objects\", got an array"},
        {"unknown top-level key", R"({ "objcts": [] })", "scenes/Bad.json: objcts: unknown key"},
        {"unknown component type", R"({ "objects": [ { "name": "R", "components": [ { "type": "Nope" } ] } ] })",
         "scenes/Bad.json: R: components[0]: unknown component type \"Nope\""},
        {"component without type", R"({ "objects": [ { "name": "R", "components": [ { "count": 1 } ] } ] })",
         "scenes/Bad.json: R: components[0]: missing \"type\" (a component type name)"},
        {"unknown field", R"({ "objects": [ { "name": "R", "components": [ { "type": "FieldProbe", "cuont": 1 } ] } ] })",
         "scenes/Bad.json: R: FieldProbe.cuont: unknown field"},
        {"wrong value type in a child",
         R"({ "objects": [ { "name": "R", "children": [ { "name": "K", "components": [ { "type": "FieldProbe", "count": "x" } ] } ] } ] })",
         "scenes/Bad.json: R/K: FieldProbe.count: expected an integer, got a string \"x\""},
        {"wrong element in a list",
         R"({ "objects": [ { "name": "R", "components": [ { "type": "FieldProbe", "list": [1, true] } ] } ] })",
         "scenes/Bad.json: R: FieldProbe.list: [1]: expected an integer, got a boolean true"},
        {"unknown enumeration name",
         R"({ "objects": [ { "name": "R", "components": [ { "type": "FieldProbe", "mood": "Sad" } ] } ] })",
         "scenes/Bad.json: R: FieldProbe.mood: unknown value \"Sad\"; expected one of Calm (0), Angry (1)"},
        {"dangling object reference",
         R"({ "objects": [ { "name": "R", "components": [ { "type": "FieldProbe", "target": "#ghost" } ] } ] })",
         "scenes/Bad.json: R: FieldProbe.target: dangling reference \"#ghost\": no object with that id"},
        {"a node path below an id that is not there",
         R"({ "objects": [ { "id": "h", "name": "H", "components": [ { "type": "FieldProbe", "target": "#h/Back" } ] } ] })",
         "scenes/Bad.json: H: FieldProbe.target: dangling reference \"#h/Back\": no such node below the object"},
        {"reference without #",
         R"({ "objects": [ { "name": "R", "components": [ { "type": "FieldProbe", "target": "ghost" } ] } ] })",
         "scenes/Bad.json: R: FieldProbe.target: expected an object reference \"#id\", got \"ghost\""},
        {"component reference names an unknown type",
         R"({ "objects": [ { "id": "r", "name": "R", "components": [ { "type": "FieldProbe", "any": "#r/Nope" } ] } ] })",
         "scenes/Bad.json: R: FieldProbe.any: unknown component type \"Nope\" in \"#r/Nope\""},
        {"component reference of a type the field cannot hold",
         R"({ "objects": [ { "id": "r", "name": "R", "components": [ { "type": "FieldProbe", "peer": "#r/Probe" } ] } ] })",
         "scenes/Bad.json: R: FieldProbe.peer: \"#r/Probe\": Probe is not a FieldProbe"},
        {"component reference to an object without it",
         R"({ "objects": [ { "id": "r", "name": "R", "components": [ { "type": "FieldProbe", "any": "#r/Probe" } ] } ] })",
         "scenes/Bad.json: R: FieldProbe.any: dangling reference \"#r/Probe\": the object has no Probe"},
        {"component reference, object lacks the type",
         R"({ "objects": [ { "id": "e", "name": "E" }, { "name": "R", "components": [ { "type": "FieldProbe", "peer": "#e" } ] } ] })",
         "scenes/Bad.json: R: FieldProbe.peer: dangling reference \"#e\": the object has no FieldProbe"},
        {"duplicate id", R"({ "objects": [ { "id": "x", "name": "A" }, { "id": "x", "name": "B" } ] })",
         "scenes/Bad.json: B: id: duplicate id \"x\""},
        {"unknown object key", R"({ "objects": [ { "name": "A", "positon": [0, 0, 0] } ] })",
         "scenes/Bad.json: A: positon: unknown key"},
        {"bad position", R"({ "objects": [ { "name": "A", "position": [0, 0] } ] })",
         "scenes/Bad.json: A: position: expected an array of 3 numbers, got [0,0]"},
        {"layer out of range", R"({ "objects": [ { "name": "A", "layer": 40 } ] })",
         "scenes/Bad.json: A: layer: 40 is outside 0..31"},
        {"a child cannot survive on its own",
         R"({ "objects": [ { "name": "A", "children": [ { "name": "B", "survivesSceneLoads": true } ] } ] })",
         "scenes/Bad.json: A/B: survivesSceneLoads: only a root object can survive scene loads"},
        {"bad settings", R"({ "settings": { "fog": { "start": "near" } } })",
         "scenes/Bad.json: settings.fog.start: expected a number, got a string"},
        {"missing template asset",
         R"({ "objects": [ { "name": "R", "components": [ { "type": "FieldProbe", "spawn": "template:Nope" } ] } ] })",
         "scenes/Bad.json: R: FieldProbe.spawn: asset \"template:Nope\": templates/Nope.json: no such file"},
        {"asset path leaving assets/",
         R"({ "objects": [ { "name": "R", "components": [ { "type": "FieldProbe", "spawn": "template:../../x" } ] } ] })",
         "scenes/Bad.json: R: FieldProbe.spawn: asset \"template:../../x\": templates/../../x.json: path "
         "\"templates/../../x.json\" leaves assets/"},
        {"asset of the wrong kind",
         R"({ "objects": [ { "name": "R", "components": [ { "type": "FieldProbe", "spawn": "clip:shot" } ] } ] })",
         "scenes/Bad.json: R: FieldProbe.spawn: expected \"template:<name>\", got \"clip:shot\""},
        {"placed template missing", R"({ "objects": [ { "template": "Nope" } ] })",
         "scenes/Bad.json: objects: template: templates/Nope.json: no such file"},
        {"template cycle", R"({ "objects": [ { "template": "Ping" } ] })",
         "templates/Pong.json: Ping/Pong/children: template cycle: Ping -> Pong -> Ping"},
        {"nesting too deep", nested(200), "scenes/Bad.json: *: objects nested deeper than 128 levels"},
        {"JSON nested too deep for the JSON library's recursion",
         R"({ "objects": [ { "name": "R", "components": [ { "type": "FieldProbe", "offset": )" + std::string(100000, '[') +
             std::string(100000, ']') + "} ] } ] }",
         "scenes/Bad.json: JSON nested deeper than 512 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AssetsFixture assets;
        // These two place each other. The scene places Ping, Ping places Pong, and Pong's entry
        // closes the circle, which is why the expected error names templates/Pong.json rather than
        // the scene file.
        assets.templ("Ping", R"({ "name": "Ping", "children": [ { "template": "Pong" } ] })");
        assets.templ("Pong", R"({ "name": "Pong", "children": [ { "template": "Ping" } ] })");
        assets.scene("Good", R"({ "objects": [ { "name": "Keeper" } ] })");
        assets.scene("Bad", c.scene);
        TestWorld tw;
        SceneManager& scenes = SceneManager::of(tw.world());
        // Without a loaded scene to begin with, the checks that the current one survives would
        // prove nothing.
        ASSERT_TRUE(scenes.loadNow("Good"));
        // Compared again after a step at the end of the row; objects left over from a half-built
        // refused scene would raise the count.
        const std::size_t before = tw.world().allObjects().size();
        EXPECT_FALSE(scenes.loadNow("Bad"));
        // Must stop the test when the list is empty, since front() on an empty vector is
        // undefined.
        ASSERT_FALSE(scenes.lastErrors().empty());
        const std::string& got = scenes.lastErrors().front();
        // The star may stand in the middle as well as at the end. For the row nested too deep, the
        // line must start with "scenes/Bad.json: " and end with ": objects nested deeper than 128
        // levels", with the long object path between left open. A final star leaves an empty tail,
        // which any line matches.
        if (c.error.find('*') != std::string::npos) {
            const std::string head = c.error.substr(0, c.error.find('*'));
            const std::string tail = c.error.substr(c.error.find('*') + 1);
            // rfind with position 0 can match at the very start alone, so this is a "starts with"
            // test.
            EXPECT_EQ(got.rfind(head, 0), 0u) << got;
            // The size is compared first because the subtraction is unsigned: a line shorter than
            // the tail would wrap to a huge position and compare would throw.
            EXPECT_TRUE(got.size() >= tail.size() && got.compare(got.size() - tail.size(), tail.size(), tail) == 0) << got;
        } else {
            EXPECT_EQ(got, c.error);
        }
        // Logged as error lines, and the current scene stays as it was.
        EXPECT_TRUE(tw.log().contains("error: " + got));
        // The summary line is matched up to "has", so the wording after it is left open.
        EXPECT_TRUE(tw.log().contains("error: SceneManager.load: scene 'Bad' has"));
        EXPECT_EQ(scenes.activeScene(), "Good");
        EXPECT_TRUE(tw.world().find("Keeper"));
        // Loads can also be carried out at the end of a frame, so one frame is run to show that
        // the refused scene does not arrive late.
        tw.step();
        EXPECT_EQ(tw.world().allObjects().size(), before);
    }
}

// One object with four mistakes: a misspelt key, an unknown component type, a wrong value and a
// dangling reference. None may hide another.
TEST(SceneLoad, AllErrorsOfAFileAreListed) {
    AssetsFixture assets;
    assets.scene("Bad", R"({ "objects": [ { "name": "A", "positon": [0, 0, 0],
        "components": [ { "type": "Nope" }, { "type": "FieldProbe", "count": "x", "target": "#none" } ] } ] })");
    TestWorld tw;
    EXPECT_FALSE(SceneManager::of(tw.world()).loadNow("Bad"));
    // The whole list is compared, so order and number count. "components" sorts before "positon",
    // hence the type error first; the FieldProbe's value and reference errors come after both,
    // although that component is also under "components".
    EXPECT_EQ(SceneManager::of(tw.world()).lastErrors(),
              (std::vector<std::string>{
                  // Keys of an object are read in name order.
                  "scenes/Bad.json: A: components[0]: unknown component type \"Nope\"",
                  "scenes/Bad.json: A: positon: unknown key",
                  "scenes/Bad.json: A: FieldProbe.count: expected an integer, got a string \"x\"",
                  "scenes/Bad.json: A: FieldProbe.target: dangling reference \"#none\": no object with that id",
              }));
}

// Four names that must fail on the name, path or size of the file, before its content matters.
TEST(SceneLoad, MissingHugeAndEscapingSceneFilesAreRefusedBeforeReading) {
    AssetsFixture assets;
    {
        std::ofstream(assets.root() / "scenes" / "Huge.json") << "{}";
    }
    // 64 * 1024 * 1024 is 67108864, so this is one byte over the limit. The file is lengthened
    // without writing that much data, and the expected error is about size, not about the
    // malformed JSON a parser would find after "{}".
    std::filesystem::resize_file(assets.root() / "scenes" / "Huge.json", 64ull * 1024 * 1024 + 1);
    // "{}" is a valid scene, so nothing in the content explains a refusal; the expected message is
    // about the path leaving assets/.
    std::ofstream(assets.outside() / "Outside.json") << "{}";
    TestWorld tw;
    SceneManager& scenes = SceneManager::of(tw.world());
    // Scene name and expected line. The empty name has no file in front of its message, unlike the
    // others.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Nope", "scenes/Nope.json: no such file"},
        {"Huge", "scenes/Huge.json: file is 67108865 bytes, over the limit of 67108864"},
        {"../../Outside", "scenes/../../Outside.json: path \"scenes/../../Outside.json\" leaves assets/"},
        {"", "scene name is empty"},
    };
    for (const auto& [name, error] : cases) {
        EXPECT_FALSE(scenes.loadNow(name));
        // The same SceneManager serves all the rows, so a count of one also shows that a load
        // replaces the errors of the load before it. It guards the index below as well.
        ASSERT_EQ(scenes.lastErrors().size(), 1u);
        EXPECT_EQ(scenes.lastErrors()[0], error);
    }
}

// A name the file system refuses (longer than a file name may be) is an error line, not an
// exception out of the path resolution.
TEST(SceneLoad, AnAssetNameTooLongForTheFileSystemIsAnError) {
    AssetsFixture assets;
    // Common file systems allow about 255 characters or bytes in one name, so 5000 is far past
    // what they accept.
    const std::string name(5000, 'x');
    assets.scene("Long", R"({ "objects": [ { "name": "R", "components": [ { "type": "FieldProbe", "spawn": "template:)" +
                             name + R"(" } ] } ] })");
    TestWorld tw;
    SceneManager& scenes = SceneManager::of(tw.world());
    EXPECT_FALSE(scenes.loadNow("Long"));
    ASSERT_EQ(scenes.lastErrors().size(), 1u);
    EXPECT_NE(scenes.lastErrors()[0].find("cannot be resolved"), std::string::npos) << scenes.lastErrors()[0];
}

// Follows two loads in a row: a survivor stays with its children, the rest of the first scene
// goes, and both loads appear in the trace.
TEST(SceneLoad, LoadingDiscardsAllButSurvivorsAndIsTraced) {
    AssetsFixture assets;
    // Kid carries no flag of its own and could not, as the flag is refused on children; it must
    // stay because its root does.
    assets.scene("One", R"({ "objects": [ { "name": "Stays", "survivesSceneLoads": true, "children": [ { "name": "Kid" } ] },
                                          { "name": "Goes" } ] })");
    assets.scene("Two", R"({ "objects": [ { "name": "New" } ] })");
    TestWorld tw;
    // Has to come before the first load, or the line for scene One would be missing from the
    // capture.
    Trace::get().startCapture();
    SceneManager& scenes = SceneManager::of(tw.world());
    ASSERT_TRUE(scenes.loadNow("One"));
    // Moves the world from frame 0 to frame 1, which gives the two trace lines their different
    // leading numbers.
    tw.step();
    ASSERT_TRUE(scenes.loadNow("Two"));
    const auto trace = Trace::get().stopCapture();
    EXPECT_TRUE(tw.world().find("Stays/Kid"));
    EXPECT_FALSE(tw.world().find("Goes"));
    EXPECT_TRUE(tw.world().find("New"));
    EXPECT_EQ(trace, (std::vector<std::string>{"0 scene load One", "1 scene load Two"}));
}

// Loads the scene named in its field from onFrame, as a menu button would.
class SceneSwitcher : public Component {
    // Also declares the describe() defined below; the class body shows no other declaration of it.
    QUORVEL_COMPONENT(SceneSwitcher, Component)
public:
    // Filled from the "scene" key of the component's entry in the scene file.
    std::string scene;
    // Runs inside a frame, where loadNow puts the load off, so this component is still alive when
    // the call returns. The result is ignored; the test looks at the world after the step.
    void onFrame() override { SceneManager::of(world()).loadNow(scene); }
};
// Ties the JSON key to the member. Without it, "scene": "Two" in the file would be refused as an
// unknown field.
void SceneSwitcher::describe(TypeBuilder<SceneSwitcher>& t) { t.field("scene", &SceneSwitcher::scene); }
// Lets scene files name the class in "type"; an unregistered name is an "unknown component type"
// error.
QUORVEL_REGISTER_COMPONENT(SceneSwitcher)

TEST(SceneLoad, LoadNowFromAHookIsDeferredToTheEndOfTheFrame) {
    AssetsFixture assets;
    assets.scene("One", R"({ "objects": [ { "name": "Old", "components": [ { "type": "SceneSwitcher", "scene": "Two" } ] } ] })");
    assets.scene("Two", R"({ "objects": [ { "name": "New" } ] })");
    TestWorld tw;
    SceneManager& scenes = SceneManager::of(tw.world());
    // Called between frames, so scene One is in place as soon as this returns; the switch to Two
    // comes from the component.
    ASSERT_TRUE(scenes.loadNow("One"));
    tw.step();  // the switcher's first frame: it must not destroy itself mid-call
    EXPECT_EQ(scenes.activeScene(), "Two");
    EXPECT_TRUE(tw.world().find("New"));
    EXPECT_FALSE(tw.world().find("Old"));
    // The delay is reported as a warning, because a caller of loadNow expects the new scene at
    // once.
    EXPECT_TRUE(tw.log().contains("warning: SceneManager.loadNow: 'Two' requested during a frame"));
}

// The request here comes from the test body between frames, and load() still waits: nothing
// changes until the next step has run.
TEST(SceneLoad, LoadFromAHookWaitsForTheEndOfTheFrame) {
    AssetsFixture assets;
    assets.scene("One", R"({ "objects": [ { "name": "Old" } ] })");
    assets.scene("Two", R"({ "objects": [ { "name": "New" } ] })");
    TestWorld tw;
    SceneManager& scenes = SceneManager::of(tw.world());
    ASSERT_TRUE(scenes.loadNow("One"));
    scenes.load("Two");
    // Still there after the request, which is what sets load() apart from a loadNow made at this
    // same point.
    EXPECT_TRUE(tw.world().find("Old"));
    tw.step();
    EXPECT_FALSE(tw.world().find("Old"));
    EXPECT_EQ(scenes.activeScene(), "Two");
}

// The light's kind has its own key: "type" already names the component.
TEST(SceneLoad, LightsOfEveryKindLoad) {
    AssetsFixture assets;
    // Sun leaves lightType out and must come back as "directional", so the default is covered
    // together with the two kinds named in the file.
    assets.scene("Lit", R"({ "objects": [
        { "name": "Sun", "components": [ { "type": "Light" } ] },
        { "name": "Lamp", "components": [ { "type": "Light", "lightType": "point", "range": 6 } ] },
        { "name": "Torch", "components": [ { "type": "Light", "lightType": "spot", "range": 9, "spotAngle": 40 } ] } ] })");
    TestWorld tw;
    ASSERT_TRUE(SceneManager::of(tw.world()).loadNow("Lit")) << tw.log().joined();
    const Json dump = dumpState(tw.world());
    EXPECT_EQ(dumpedField(dump, "Sun", "Light", "lightType"), "directional");
    EXPECT_EQ(dumpedField(dump, "Lamp", "Light", "lightType"), "point");
    EXPECT_EQ(dumpedField(dump, "Torch", "Light", "lightType"), "spot");
}

// Ids are checked as the objects come: each duplicate is reported at its own object, in
// file order, whether its first came just before or long before.
TEST(SceneLoad, DuplicateIdsAreReportedInFileOrder) {
    // Built in code to get distance between duplicates: 40 objects with the ids i0 to i39, then
    // five more.
    Json objects = Json::array();
    for (int i = 0; i < 40; ++i) objects.push_back({{"id", "i" + std::to_string(i)}, {"name", "N" + std::to_string(i)}});
    // i39 was used by the object just before D1, i0 by one 40 objects before D2. Fresh is the
    // first to use j0 and must pass, so D3 is the duplicate; D4 goes back to i33. That makes four
    // errors from 45 objects.
    for (const auto& [name, id] : std::vector<std::pair<std::string, std::string>>{
             {"D1", "i39"}, {"D2", "i0"}, {"Fresh", "j0"}, {"D3", "j0"}, {"D4", "i33"}})
        objects.push_back({{"id", id}, {"name", name}});
    AssetsFixture assets;
    // Written out as text so that it passes through the same file loading as the handwritten
    // scenes.
    assets.scene("Bad", Json{{"objects", objects}}.dump());
    TestWorld tw;
    EXPECT_FALSE(SceneManager::of(tw.world()).loadNow("Bad"));
    // Equality with the full list also shows that Fresh and the first 40 objects cause no error.
    EXPECT_EQ(SceneManager::of(tw.world()).lastErrors(),
              (std::vector<std::string>{"scenes/Bad.json: D1: id: duplicate id \"i39\"",
                                        "scenes/Bad.json: D2: id: duplicate id \"i0\"",
                                        "scenes/Bad.json: D3: id: duplicate id \"j0\"",
                                        "scenes/Bad.json: D4: id: duplicate id \"i33\""}));
}

}  // namespace
}  // namespace quorvel::test
