/*
 * Gives scene tests a component with mostly non-zero defaults, so an omitted field can be told
 * from a zeroed one, and maps Mood to the names used in files and dumps.
 */
#pragma once
// A component with one field of each kind scene files carry, and a data check.
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Template.h"

namespace quorvel::test {

enum class Mood { Calm, Angry };

class FieldProbe : public Component {
    QUORVEL_COMPONENT(FieldProbe, Component)
public:
    int count = 7;
    float speed = 2.5f;
    std::string label = "none";
    bool flag = false;
    Vec3 offset{1, 2, 3};
    std::vector<int> list{1};
    Mood mood = Mood::Calm;
    Ref<SceneObject> target;
    // Accepts a FieldProbe, while any below takes a component of other types too.
    Ref<FieldProbe> peer;
    Ref<Component> any;
    AssetRef<Template> spawn;
};

}  // namespace quorvel::test

template <>
struct quorvel::EnumTraits<quorvel::test::Mood> {
    static constexpr std::array entries{std::pair{quorvel::test::Mood::Calm, "Calm"},
                                        std::pair{quorvel::test::Mood::Angry, "Angry"}};
};
