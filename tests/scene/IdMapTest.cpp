// The loader's id table: every id found again after the table grew past its estimate,
// ids longer than the part kept in the entry told apart by their tail, duplicates refused,
// and an id whose object was destroyed mid-build free again; a duplicate is refused however
// recently its first was inserted (new ids' slots are written a few inserts late).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/scene/IdMap.h"

namespace quorvel::test {
namespace {

TEST(IdMap, FindsEveryIdAfterGrowingPastItsEstimate) {
    World world;
    IdMap ids;
    ids.reserve(4);
    // Short ids, ids just at and past the inline length, and long ids that share a prefix.
    std::vector<std::string> names;
    for (int i = 0; i < 600; ++i) names.push_back("o" + std::to_string(i));
    for (int i = 0; i < 180; ++i) names.push_back("sixteen_chars_" + std::to_string(10 + i % 90) + (i >= 90 ? "x" : ""));
    for (int i = 0; i < 200; ++i) names.push_back("a_rather_long_shared_prefix/" + std::to_string(i));
    std::vector<SceneObject*> objects;
    for (const auto& n : names) {
        objects.push_back(world.createObject(n));
        EXPECT_TRUE(ids.insert(n, *objects.back())) << n;
    }
    EXPECT_EQ(ids.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(ids.find(names[i]), objects[i]) << names[i];
    for (const char* missing : {"", "o", "o600", "a_rather_long_shared_prefix/", "a_rather_long_shared_prefix/200",
                                "sixteen_chars_10y"})
        EXPECT_EQ(ids.find(missing), nullptr) << missing;
}

TEST(IdMap, RefusesALiveDuplicateAndTakesOverTheIdOfADestroyedObject) {
    World world;
    IdMap ids;
    EXPECT_EQ(ids.find("x"), nullptr);  // nothing reserved yet
    SceneObject* first = world.createObject("First");
    SceneObject* second = world.createObject("Second");
    ASSERT_TRUE(ids.insert("x", *first));
    EXPECT_FALSE(ids.insert("x", *second));
    EXPECT_EQ(ids.find("x"), first);

    world.destroy(first);
    world.frame(1.0 / 60);  // destruction runs at the end of the frame
    EXPECT_EQ(ids.find("x"), nullptr);
    EXPECT_TRUE(ids.insert("x", *second));
    EXPECT_EQ(ids.find("x"), second);
    EXPECT_EQ(ids.size(), 1u);
}

TEST(IdMap, RefusesADuplicateWhateverItsDistanceFromTheFirst) {
    World world;
    for (const int back : {0, 1, 5, 7, 8, 9, 40, 299}) {
        SCOPED_TRACE(back);
        IdMap ids;
        ids.reserve(300);
        std::vector<SceneObject*> objects;
        for (int i = 0; i < 300; ++i) {
            objects.push_back(world.createObject("O"));
            ASSERT_TRUE(ids.insert("id" + std::to_string(i), *objects.back()));
        }
        const std::string again = "id" + std::to_string(299 - back);
        EXPECT_FALSE(ids.insert(again, *world.createObject("Again")));
        EXPECT_EQ(ids.find(again), objects[static_cast<std::size_t>(299 - back)]);
        EXPECT_EQ(ids.size(), 300u);
    }
    // Found right after its insert, before its slot would be written.
    IdMap ids;
    ids.reserve(64);
    for (int i = 0; i < 64; ++i) {
        SceneObject* o = world.createObject("O");
        ASSERT_TRUE(ids.insert("n" + std::to_string(i), *o));
        EXPECT_EQ(ids.find("n" + std::to_string(i)), o);
        EXPECT_EQ(ids.find("n" + std::to_string(i + 1)), nullptr);
    }
}

}  // namespace
}  // namespace quorvel::test
