#pragma once
// A UI image: a sprite (texture) tinted by a colour; "filled" images show only
// fillAmount (0..1) of themselves, left to right. A border above 0 draws the
// sprite in nine parts: its corners keep their size (border sprite pixels, times
// the canvas scale), its edges stretch one way and its middle both.
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/gfx/Texture.h"

namespace quorvel {

enum class ImageType { Simple, Filled };

template <>
struct EnumTraits<ImageType> {
    static constexpr std::array entries{std::pair{ImageType::Simple, "Simple"}, std::pair{ImageType::Filled, "Filled"}};
};

class Image : public Component {
    QUORVEL_COMPONENT(Image, Component)
public:
    AssetRef<Texture> sprite;
    Colour colour{1, 1, 1, 1};
    ImageType type = ImageType::Simple;
    bool raycastTarget = true;
    float border = 0;  // sprite pixels at each edge kept unstretched; 0 stretches the whole sprite

    float fillAmount() const { return fillAmount_; }
    // Values outside 0..1 are clamped after an error line.
    void setFillAmount(float value);


private:
    void onCreate() override { setFillAmount(fillAmount_); }
    float fillAmount_ = 1;
};

}  // namespace quorvel
