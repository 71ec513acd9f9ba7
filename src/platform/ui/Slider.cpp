/*
 * Keeps a value between two limits and tells listeners when it changes. setValue logs values out
 * of range and setNormalizedValue clamps silently, but both end in assign, which rounds, clamps
 * and notifies. onCreate puts the limits in order first, because std::clamp needs the lower one
 * first.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentLog.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Slider)

void Slider::describe(TypeBuilder<Slider>& type) {
    type.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("interactable", &Slider::interactable)
        .field("value", &Slider::value_)
        .op("setValue", &Slider::setValue)
        .check([](const Slider& s, CheckContext& ctx) {
            if (s.maxValue < s.minValue) ctx.error("Slider.maxValue is below minValue");
        });
}

void Slider::onCreate() {
    if (maxValue < minValue) {
        componentError(*this, "create", "maxValue ", maxValue, " is below minValue ", minValue, "; swapped");
        std::swap(minValue, maxValue);
    }
    // Clamps the stored value quietly, then passes the original to setValue so that a bad one is
    // still logged. With limits 0..10 and 12, value_ is already 10 when assign compares, so no
    // change is announced.
    const float v = value_;
    value_ = std::clamp(v, minValue, maxValue);
    setValue(v);
}

// Equal limits give 0 instead of a division by zero.
float Slider::normalizedValue() const { return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0.f; }

void Slider::setValue(float v) {
    if (!(v >= minValue && v <= maxValue)) {
        componentError(*this, "value", "value ", v, " is outside ", minValue, "..", maxValue, "; clamped");
        v = std::isnan(v) ? minValue : std::clamp(v, minValue, maxValue);
    }
    assign(v);
}

void Slider::setNormalizedValue(float t) {
    // A drag may go past either end of the slider, so this is ordinary input and logs nothing.
    t = std::isnan(t) ? 0.f : std::clamp(t, 0.f, 1.f);
    assign(minValue + (maxValue - minValue) * t);
}

void Slider::assign(float v) {
    if (wholeNumbers) v = std::round(v);
    // Rounding can leave the range: with a maximum of 2.5, 2.5 rounds to 3 and comes back to 2.5.
    v = std::clamp(v, minValue, maxValue);
    // Stopping here also ends the recursion when a listener sets the value it was just given.
    if (v == value_) return;
    value_ = v;
    for (auto& l : std::vector(listeners_)) l(v);
}

}  // namespace quorvel
