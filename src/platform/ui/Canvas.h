#pragma once
// The root of a UI tree. Its rectangle is the whole screen; everything below is
// laid out in canvas units, scaled so the reference resolution fits the screen
// (matchWidthOrHeight 0 follows the width, 1 the height, between blends them;
// matchShortSide follows the screen's short side against the reference's, so a
// phone held either way gets the same size of controls).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace quorvel {

class Canvas : public Component {
    QUORVEL_COMPONENT(Canvas, Component)
public:
    Vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;
    bool matchShortSide = false;  // overrides matchWidthOrHeight
    int sortOrder = 0;  // higher canvases are drawn over lower ones

    // Screen pixels per canvas unit for a screen of this size.
    float scaleFor(Vec2 screen) const;
    float scaleFactor() const { return scale_; }

private:
    friend class UiSystem;
    void onCreate() override;
    float scale_ = 1;
};

}  // namespace quorvel
