#pragma once
// Plays an animator controller: parameters, layers with weights, transitions,
// cross-fades, clip events and root motion. Advanced at step 7 of the frame.
// Queries follow the usual convention: during a cross-fade the current state
// is still the source and the destination is the "next" state.
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/AnimationGraph.h"
#include "platform/anim/MotionPlayback.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"

namespace quorvel {

class AnimationController : public Component, public Animated {
    QUORVEL_COMPONENT(AnimationController, Component)
public:
    AssetRef<AnimationGraph> controller;
    bool applyRootMotion = false;
    float speed = 1;

    void setController(std::shared_ptr<const AnimationGraph> c, std::string name = {});

    // Parameters. Unknown names and wrong types give an error line (once per
    // name and operation) and change nothing.
    void setFloat(std::string_view name, float value);
    void setInteger(std::string_view name, int value);
    void setBool(std::string_view name, bool value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    float getFloat(std::string_view name);
    int getInteger(std::string_view name);
    bool getBool(std::string_view name);
    // By index, for code that sets a parameter every frame; -1 for an unknown name.
    int paramId(std::string_view name) const;
    void setFloat(int id, float value);
    // Moves the float toward `target` as a critically damped spring that reaches it in
    // about `dampTime` seconds, advanced by `deltaTime`; it never passes the target.
    // A damp time of 0 sets it at once. Negative or non-finite times are an error line.
    void setFloat(std::string_view name, float target, float dampTime, float deltaTime);

    // States, per layer (0 is the base layer).
    bool isInState(int layer, std::string_view state);
    bool isInNextState(int layer, std::string_view state);
    bool inTransition(int layer) const;
    std::string currentStateName(int layer) const;
    // Seconds of one pass of `state` on `layer` (1 when unknown), for cross-fades given as a share of it.
    float stateLength(int layer, std::string_view state) const;
    double normalizedTime(int layer) const;
    // Starts a cross-fade to `state` now; layer -1 is the first layer that has it.
    void crossFade(std::string_view state, float duration, int layer = -1);
    void play(std::string_view state, int layer = -1) { crossFade(state, 0, layer); }
    void setLayerWeight(int layer, float weight);
    float layerWeight(int layer) const;
    std::size_t layerCount() const { return layers_.size(); }

    void advance(float dt) override;


private:
    struct LayerRun {
        int state = 0;
        double time = 0;
        bool fresh = true;
        int from = -1;  // source state while cross-fading
        double fromTime = 0;
        bool fromFresh = false;
        float fade = 0, fadeDuration = 0;
        float weight = 1;
    };
    void onCreate() override { reset(); }
    void onEnable() override { AnimationSystem::of(world()).add(*this, *this); }
    void onDisable() override { AnimationSystem::of(world()).remove(*this); }
    void reset();
    int checkedParam(std::string_view op, std::string_view name, std::initializer_list<ParamType> types);
    bool reportOnce(std::string_view op, std::string_view name);
    bool validLayer(std::string_view op, int layer);
    bool holds(const AnimTransition& t) const;
    void begin(LayerRun& run, const AnimTransition& t, std::vector<int>& consumed);
    void stepState(const AnimState& s, double& time, bool& fresh, float dt, float weight, bool base, Vec3& root);
    void moveRoot(const Vec3& local, float dt);
    Json stateJson() const;

    std::vector<float> values_;
    std::vector<float> dampSpeeds_;  // per parameter: rate of change of the damped writes
    std::vector<LayerRun> layers_;
    MotionBinder binder_;
    std::vector<FiredEvent> events_;
    std::vector<std::string> reported_;
    const AnimationGraph* built_ = nullptr;
};

}  // namespace quorvel
