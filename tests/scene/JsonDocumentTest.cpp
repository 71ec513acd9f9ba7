// Scene documents parsed into an arena of their own: nodes go to the arena only while it
// is in use (nested uses restore the outer one, also when the parse throws), heap nodes
// added to an arena value go back to the heap, values copied out outlive the document,
// a document parsed on another thread drops on this one, a document drops its long texts
// without a walk (none leaked, none freed twice, also with keys given twice), and bad text
// fails with the same line as the heap parse.
#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <future>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/DocumentArena.h"
#include "platform/scene/AssetFile.h"
#include "support/Sanitizers.h"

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
        EXPECT_THROW(
            {
                DocumentArena::Use useInner(inner);
                const Json broken = Json::parse(R"({ "objects": [ { "name": )");
            },
            Json::exception);
        const std::size_t innerBytes = inner.reservedBytes();
        const std::size_t outerBefore = outer.reservedBytes();
        const Json d = Json::parse(sceneText(400));
        EXPECT_EQ(inner.reservedBytes(), innerBytes);
        EXPECT_GT(outer.reservedBytes(), outerBefore);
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
    const Json copiedObjects = (*doc)["objects"];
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
    EXPECT_EQ(copiedObjects[299]["name"], "An object with a name longer than the inline part 299");
}

// The document's own builder against the library's parse, including the cases where the
// drop must fall back to a walk (a key given twice frees its first value while parsing).
TEST(JsonDocument, ParsesAsTheLibraryDoesAndDropsEveryLongText) {
    const std::string longText = "a text longer than the inline part of a string";
    const std::vector<std::string> texts{
        "null",
        "\"" + longText + "\"",
        "[]",
        "{}",
        R"({ "a key longer than the inline part": { "and another long key here": [1, -2, 3.5, true, null] } })",
        R"({ "k": "first value, long enough to be on the heap", "k": "second value, long as well, kept" })",
        R"({ "k": { "inner": ["long text in the value that gets replaced"] }, "k": 1 })",
        R"([ "\u00e9t\u00e9 with escapes and long enough to allocate", "short", {"x": [[], {}]} ])",
        sceneText(40),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        std::string error;
        auto doc = parseJsonDocument(text, "scenes/A.json", error);
        ASSERT_TRUE(doc) << error;
        EXPECT_EQ(*doc, Json::parse(text));
        EXPECT_EQ(doc->dump(), Json::parse(text).dump());
    }
    // Dropped without a walk, a document must still free the heap text of every long string,
    // key or value; one freed twice fails under the sanitizers, one missed shows here.
#if !QUORVEL_OWN_ALLOCATOR && defined(__GLIBC__)
    Json many = Json::array();
    for (int i = 0; i < 2000; ++i)
        many.push_back({{"a key of more than fifteen bytes " + std::to_string(i), longText + std::to_string(i)}});
    const std::string manyText = many.dump();
    std::string error;
    parseJsonDocument(manyText, "scenes/A.json", error);  // the first parse grows the heap
    const std::size_t before = mallinfo2().uordblks;
    for (int round = 0; round < 5; ++round) ASSERT_TRUE(parseJsonDocument(manyText, "scenes/A.json", error));
    const std::size_t after = mallinfo2().uordblks;
    // 5 x 4,000 texts of 50-odd bytes each would be over a megabyte.
    EXPECT_LT(after, before + 64 * 1024) << "heap in use grew by " << (after - before) << " bytes";
#endif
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
