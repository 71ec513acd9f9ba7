// Scene documents parsed into an arena of their own: nodes go to the arena only while it
// is in use (nested uses restore the outer one, also when the parse throws), heap nodes
// added to an arena value go back to the heap, values copied out outlive the document,
// a document parsed on another thread drops on this one, and bad text fails with the
// same line as the heap parse.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/DocumentArena.h"
#include "platform/scene/AssetFile.h"

namespace quorvel::test {
namespace {

std::string sceneText(int objects) {
    Json list = Json::array();
    for (int i = 0; i < objects; ++i)
        list.push_back({{"id", "o" + std::to_string(i)},
                        {"name", "An object with a name longer than the inline part " + std::to_string(i)},
                        {"position", {i, 0.5, 1}}});
    return Json{{"objects", std::move(list)}}.dump();
}

TEST(DocumentArena, TakesNodesOnlyWhileInUseAndNestedUsesRestoreTheOuter) {
    DocumentArena outer, inner;
    {
        DocumentArena::Use useOuter(outer);
        const Json a = Json::parse(sceneText(50));
        const std::size_t afterFirst = outer.reservedBytes();
        EXPECT_GT(afterFirst, 0u);
        {
            DocumentArena::Use useInner(inner);
            const Json b = Json::parse(sceneText(50));
            EXPECT_GT(inner.reservedBytes(), 0u);
            EXPECT_EQ(outer.reservedBytes(), afterFirst);
        }
        const Json c = Json::parse(sceneText(200));
        EXPECT_GT(outer.reservedBytes(), afterFirst);
        // A parse that throws leaves the arena in use as it was.
        const std::size_t innerBytes = inner.reservedBytes();
        EXPECT_THROW(
            {
                DocumentArena::Use useInner(inner);
                const Json broken = Json::parse(R"({ "objects": [ { "name": )");
            },
            Json::exception);
        const Json d = Json::parse(sceneText(200));
        EXPECT_EQ(inner.reservedBytes(), innerBytes);
    }
    const std::size_t outerBytes = outer.reservedBytes();
    const Json heap = Json::parse(sceneText(200));
    EXPECT_EQ(outer.reservedBytes(), outerBytes);
    EXPECT_EQ(heap["objects"].size(), 200u);
}

TEST(DocumentArena, HeapNodesEditedIntoAnArenaValueGoBackToTheHeap) {
    DocumentArena arena;
    Json doc;
    {
        DocumentArena::Use use(arena);
        doc = Json::parse(sceneText(100));
    }
    // Outside the use: new nodes come from the heap, old ones are dropped into the arena's
    // keeping. A heap block handed to the arena's side (or the reverse) would crash here.
    Json& objects = doc["objects"];
    for (int i = 0; i < 100; ++i) objects.push_back({{"name", "added on the heap, long enough to allocate " + std::to_string(i)}});
    objects.erase(objects.begin(), objects.begin() + 150);
    doc["settings"] = Json::object({{"fog", {{"start", 10}}}});
    doc.erase("settings");
    ASSERT_EQ(objects.size(), 50u);
    EXPECT_EQ(objects.back()["name"], "added on the heap, long enough to allocate 99");
    doc = Json();  // every node released while the arena still stands
}

TEST(JsonDocument, ValuesCopiedOutOutliveTheDocumentAndItsArena) {
    std::string error;
    auto doc = parseJsonDocument(sceneText(300), "scenes/A.json", error);
    ASSERT_TRUE(doc) << error;
    const Json copied = (*doc)["objects"][7];
    std::shared_ptr<const Json> kept = doc;  // shares the arena
    doc.reset();
    EXPECT_EQ((*kept)["objects"][299]["id"], "o299");
    kept.reset();
    // Another document now takes the memory the first one's arena held.
    auto other = parseJsonDocument(sceneText(300), "scenes/B.json", error);
    ASSERT_TRUE(other) << error;
    EXPECT_EQ(copied["id"], "o7");
    EXPECT_EQ(copied["name"], "An object with a name longer than the inline part 7");
    EXPECT_EQ(copied["position"], Json::array({7, 0.5, 1}));
}

TEST(JsonDocument, ParsedOnAWorkerThreadAndDroppedOnThisOne) {
    const std::string text = sceneText(500);
    auto parsing = std::async(std::launch::async, [&text] {
        std::string error;
        return parseJsonDocument(text, "scenes/A.json", error);
    });
    std::shared_ptr<const Json> doc = parsing.get();
    ASSERT_TRUE(doc);
    EXPECT_EQ(*doc, Json::parse(text));
    doc.reset();
    EXPECT_EQ(Json::parse(text)["objects"].size(), 500u);
}

// The depth is counted during the parse; broken syntax anywhere still wins over depth, with
// the library's own message, as when the depth was measured on the finished document.
TEST(JsonDocument, BadTextFailsWithTheSameLineAsTheHeapParse) {
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    const std::string atLimit = std::string(512, '[') + std::string(512, ']');
    auto malformed = [](const std::string& text) {
        try {
            const Json parsed = Json::parse(text);
        } catch (const Json::exception& e) {
            return "scenes/Bad.json: malformed JSON: " + std::string(e.what());
        }
        return std::string("parsed");
    };
    const std::string tooDeep = "scenes/Bad.json: JSON nested deeper than 512 levels";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", malformed("")},
        {R"({ "objects": [ )", malformed(R"({ "objects": [ )")},
        {"{} trailing", malformed("{} trailing")},
        {R"({ "a": 1, })", malformed(R"({ "a": 1, })")},
        {deep, tooDeep},
        {"[" + deep + ",]", malformed("[" + deep + ",]")},
        {atLimit, ""},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.substr(0, 20));
        std::string heapError, arenaError;
        EXPECT_EQ(parseJsonText(text, "scenes/Bad.json", heapError).has_value(), expected.empty());
        EXPECT_EQ(parseJsonDocument(text, "scenes/Bad.json", arenaError) != nullptr, expected.empty());
        EXPECT_EQ(heapError, expected);
        EXPECT_EQ(arenaError, expected);
    }
}

}  // namespace
}  // namespace quorvel::test
