/*
 * Registers the image's scene fields and keeps its fill amount within 0..1. The field is bound
 * straight to fillAmount_, so onCreate passes the stored value through setFillAmount to bring it
 * into range.
 */
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/core/ComponentLog.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(Image)

void Image::describe(TypeBuilder<Image>& type) {
    type.field("sprite", &Image::sprite)
        .field("colour", &Image::colour)
        .field("type", &Image::type)
        .field("fillAmount", &Image::fillAmount_)
        .field("raycastTarget", &Image::raycastTarget)
        .field("border", &Image::border)
        .op("setFillAmount", &Image::setFillAmount)
        .check([](const Image& i, CheckContext& ctx) {
            if (!(i.border >= 0)) ctx.error("border must be >= 0, got " + std::to_string(i.border));
        });
}

void Image::setFillAmount(float value) {
    // NaN fails both comparisons and so lands here. It needs its own case below, because
    // std::clamp would not bring it into range; 1.4 simply becomes 1.
    if (!(value >= 0 && value <= 1)) {
        componentError(*this, "fillAmount", "value ", value, " is outside 0..1; clamped");
        value = std::isnan(value) ? 0.f : std::clamp(value, 0.f, 1.f);
    }
    fillAmount_ = value;
}

}  // namespace quorvel
