#pragma once
// A UI slider: a value between min and max, set by code or dragged with the
// pointer along its rectangle. Values outside the range are clamped after an
// error line. Listeners hear every change.
#include <functional>
#include <vector>

#include "platform/core/Component.h"

namespace quorvel {

class Slider : public Component {
    QUORVEL_COMPONENT(Slider, Component)
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;

    float value() const { return value_; }
    float normalizedValue() const;
    void setValue(float v);
    // Sets the value from a pointer at fraction `t` (0..1) of the width; no error for the ends.
    void setNormalizedValue(float t);
    void onValueChanged(std::function<void(float)> listener) { listeners_.push_back(std::move(listener)); }


private:
    void onCreate() override;
    void assign(float v);
    float value_ = 0;
    std::vector<std::function<void(float)>> listeners_;
};

}  // namespace quorvel
