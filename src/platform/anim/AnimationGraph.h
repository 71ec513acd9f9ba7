#pragma once
// An animator controller asset ("anim:Name", assets/anim/Name.json): typed
// parameters, layers of states playing clips, transitions with conditions,
// exit times and cross-fades, and any-state transitions. The format is in
// docs/components.md.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/Motion.h"
#include "platform/core/EnumNames.h"

namespace quorvel {

enum class ParamType { Float, Int, Bool, Trigger };
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

template <>
struct EnumTraits<ParamType> {
    static constexpr std::array entries{std::pair{ParamType::Float, "float"}, std::pair{ParamType::Int, "int"},
                                        std::pair{ParamType::Bool, "bool"}, std::pair{ParamType::Trigger, "trigger"}};
};
template <>
struct EnumTraits<ConditionMode> {
    static constexpr std::array entries{std::pair{ConditionMode::If, "if"},         std::pair{ConditionMode::IfNot, "ifNot"},
                                        std::pair{ConditionMode::Greater, "greater"}, std::pair{ConditionMode::Less, "less"},
                                        std::pair{ConditionMode::Equals, "equals"}, std::pair{ConditionMode::NotEqual, "notEqual"}};
};

struct AnimParam {
    std::string name;
    ParamType type = ParamType::Float;
    float initial = 0;  // bools and triggers as 0/1
};

struct AnimCondition {
    int param = 0;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimTransition {
    int to = 0;
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;       // normalized time of the source state
    float duration = 0.25f;   // cross-fade, seconds
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimState {
    std::string name;
    std::shared_ptr<const Motion> motion;  // null: an empty state of one second
    float speed = 1;
    bool loop = false;
    std::vector<AnimTransition> transitions;
    float length() const { return motion && motion->length > 0 ? motion->length : 1.f; }
};

struct AnimLayer {
    std::string name;
    float weight = 1;
    int defaultState = 0;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;
    int findState(std::string_view state) const;
};

struct AnimationGraph {
    static constexpr const char* kAssetKind = "anim";
    std::string name;
    std::vector<AnimParam> params;
    std::vector<AnimLayer> layers;

    int findParam(std::string_view param) const;
    // Reads the file format; false with `error` naming the place.
    bool fromJson(const Json& j, std::string& error);
    static std::shared_ptr<const AnimationGraph> load(std::string_view name, std::string& error);
};

}  // namespace quorvel
