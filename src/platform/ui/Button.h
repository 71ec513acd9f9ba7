#pragma once
// A UI button. A press calls each binding: a by-name operation, with no
// argument or an int, float or string, on a component of a chosen object
// (the first that has the operation, or the one of the named type).
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/OpArg.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Texture.h"

namespace quorvel {

struct ButtonBinding {
    Ref<SceneObject> target;
    std::string component;  // optional type name
    std::string op;
    OpArg arg;
};

template <>
struct FieldCodec<ButtonBinding> {
    static bool read(ButtonBinding& b, const Json& j, FieldContext& ctx);
    static Json write(const ButtonBinding& b);
};

// Calls each binding in order; a missing target or operation is an error line
// naming `caller` and `operation`, and the next binding still runs. With
// `GoneTargets::Skip` a target that no longer exists is passed over without a
// line: a control torn down with its scene outlives targets destroyed before it.
enum class GoneTargets { Report, Skip };
void callBindings(const Component& caller, std::string_view operation, const std::vector<ButtonBinding>& bindings,
                  GoneTargets gone = GoneTargets::Report);
// Scene check: every binding's target has a component with its operation.
void checkBindings(const std::vector<ButtonBinding>& bindings, CheckContext& ctx);

class Button : public Component {
    QUORVEL_COMPONENT(Button, Component)
public:
    bool interactable = true;
    std::vector<ButtonBinding> bindings;
    // Drawn instead of its Image's sprite while held; without one the image is darkened.
    AssetRef<Texture> pressedSprite;

    // Calls every binding and listener; false (after an error line) when it cannot be pressed.
    bool press();
    bool canPress() const { return interactable && isActiveAndEnabled(); }
    void onClick(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    // True when a binding calls `op` with `arg` (an empty arg matches any).
    bool bindsTo(const std::string& op, const OpArg& arg) const;
    int pressCount() const { return presses_; }


private:
    std::vector<std::function<void()>> listeners_;
    int presses_ = 0;
};

}  // namespace quorvel
