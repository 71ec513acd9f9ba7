/*
 * Lays out the UI and routes pointer input to it. input starts with a layout, which walks each
 * root canvas and fills draw_ from back to front; hit tests read that list from its end, so the
 * topmost element wins. Requested presses come next, then new touches, the pointer's press, drag
 * and release, and finally the pointer handlers. Presses can change the scene in between, so later
 * steps check again that an element still exists and is active.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiFrame.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace quorvel {

// The rectangle handed from parent to child during the walk, free of the screen scale until the
// last step.
struct UiRectArg {
    UiRect local;  // canvas units, y up
};

void UiSystem::layout(World& world) {
    draw_.clear();
    handlers_.clear();
    order_ = 0;
    const Device& device = Device::of(world);
    const Vec2 screen(static_cast<float>(device.screenWidth()), static_cast<float>(device.screenHeight()));
    screenHeight_ = screen.y;
    std::vector<Canvas*> roots;
    for (const auto& o : world.allObjects()) {
        if (!o || !o->activeInHierarchy() || o->destroyed()) continue;  // freed slots are null
        Canvas* c = o->getComponent<Canvas>();
        if (!c || !c->isActiveAndEnabled()) continue;
        bool nested = false;
        // A canvas below another one is not a root; the walk from the outer canvas reaches its
        // object. The ancestor's canvas counts whether it is enabled or not.
        for (SceneObject* p = o->parent(); p && !nested; p = p->parent()) nested = p->getComponent<Canvas>() != nullptr;
        if (!nested) roots.push_back(c);
    }
    // Lower sortOrder goes first and so ends up underneath; the stable sort keeps object order
    // among equals.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* c : roots) {
        // Must be set before the walk, which reads scale_ for its pixel rectangles. A 1920x1080
        // screen with a 1280x720 reference gives 1.5 and a root of 1280x720 units.
        scale_ = c->scaleFor(screen);
        c->scale_ = scale_;
        UiRectArg full{{0, 0, screen.x / scale_, screen.y / scale_}};
        walk(c->object(), full, *c, nullptr, nullptr);
    }
}

// The button and slider are passed down by value, so descendants inherit the nearest one above
// them and siblings are unaffected. A hit on a label inside a button therefore leads to that
// button.
void UiSystem::walk(SceneObject& o, const UiRectArg& parent, Canvas& canvas, Button* button, Slider* slider) {
    if (!o.activeInHierarchy()) return;
    // One pass over the components, by type info rather than casts: this runs for
    // every UI element every frame.
    UiFrame* rt = nullptr;
    bool isCanvas = false, catches = false, ownButton = false;
    PointerHandler* handler = nullptr;
    Component* handlerOwner = nullptr;
    for (const auto& owned : o.components()) {
        Component* c = owned.get();
        if (!c->isActiveAndEnabled()) continue;
        const TypeInfo& type = c->typeInfo();
        if (type.isA(UiFrame::staticTypeInfo())) {
            if (!rt) rt = static_cast<UiFrame*>(c);
        } else if (type.isA(Button::staticTypeInfo())) {
            // The object's first enabled button replaces the inherited one; further ones on the
            // same object are ignored.
            if (!ownButton) button = static_cast<Button*>(c);
            ownButton = catches = true;
        } else if (type.isA(Slider::staticTypeInfo())) {
            slider = static_cast<Slider*>(c);
            catches = true;
        } else if (type.isA(Image::staticTypeInfo())) {
            catches = catches || static_cast<Image*>(c)->raycastTarget;
        } else if (type.isA(Text::staticTypeInfo())) {
            catches = catches || static_cast<Text*>(c)->raycastTarget;
        } else if (type.isA(Canvas::staticTypeInfo())) {
            // Only the canvas this walk started from fills the screen; a nested one is placed by
            // its anchors.
            isCanvas = isCanvas || c == &canvas;
        } else if (auto* h = dynamic_cast<PointerHandler*>(c); h && !handler) {
            handler = h;
            handlerOwner = c;
        }
    }
    // An object without a UiFrame passes its parent's rectangle on to its children unchanged.
    UiRectArg mine = parent;
    if (rt) {
        UiRect r;
        if (isCanvas) {
            r = parent.local;  // the canvas itself covers the screen
        } else {
            const UiRect& p = parent.local;
            // For a parent 1280 wide at x 0, anchors 0 and 1, pivot 0.5 and sizeDelta -20 give a
            // width of 1260 and x = 640 - 630 = 10, a margin of 10 on both sides. With both
            // anchors at 0.5 and sizeDelta 100, the width is 100 and x is 590.
            const float minX = p.x + p.width * rt->anchorMin.x, maxX = p.x + p.width * rt->anchorMax.x;
            const float minY = p.y + p.height * rt->anchorMin.y, maxY = p.y + p.height * rt->anchorMax.y;
            r.width = maxX - minX + rt->sizeDelta.x;
            r.height = maxY - minY + rt->sizeDelta.y;
            r.x = minX + (maxX - minX) * rt->pivot.x + rt->anchoredPosition.x - r.width * rt->pivot.x;
            r.y = minY + (maxY - minY) * rt->pivot.y + rt->anchoredPosition.y - r.height * rt->pivot.y;
        }
        rt->local_ = r;
        // Flips y, since pixels count down from the top. On a screen 1080 high at scale 1.5, a
        // rectangle with y 0 and height 100 gets its top at 1080 - 150 = 930.
        rt->screen_ = {r.x * scale_, screenHeight_ - (r.y + r.height) * scale_, r.width * scale_, r.height * scale_};
        rt->canvas_ = &canvas;
        rt->order_ = order_++;
        Entry e;
        e.rect = rt;
        e.button = button;
        e.slider = slider;
        e.catches = catches;
        e.ownButton = ownButton;
        draw_.push_back(std::move(e));
        // The Ref to the owning component is kept beside the raw interface pointer, so its
        // lifetime can be tested before the call.
        if (handler) handlers_.emplace_back(Ref<Component>(handlerOwner), handler);
        mine.local = r;
    }
    // Children follow their parent in draw_, so they lie over it and are hit first.
    for (SceneObject* child : o.children()) walk(*child, mine, canvas, button, slider);
}

UiSystem::Hit UiSystem::hitTest(Vec2 p) const {
    for (auto it = draw_.rbegin(); it != draw_.rend(); ++it) {
        // Elements that do not catch let the pointer through to what lies below.
        if (!it->catches) continue;
        UiFrame* rt = it->rect.get();
        if (!rt || !rt->object().activeInHierarchy() || !rt->screenRect().contains(p)) continue;
        // The button and slider may be null: a plain image still takes the hit and blocks what it
        // covers.
        return {rt, it->button.get(), it->slider.get()};
    }
    return {};
}

Button* UiSystem::findButton(const std::string& op, const OpArg& arg) const {
    for (auto it = draw_.rbegin(); it != draw_.rend(); ++it) {
        // Skips elements that merely inherited a button from above, so each candidate is the
        // button's own object.
        if (!it->ownButton) continue;
        Button* b = it->button.get();
        if (b && b->canPress() && b->bindsTo(op, arg)) return b;
    }
    return nullptr;
}

bool UiSystem::press(World& world, const Input::Press& p) {
    Button* b = nullptr;
    std::string what;
    if (!p.path.empty()) {
        what = "'" + p.path + "'";
        if (SceneObject* o = world.find(p.path)) b = o->getComponent<Button>();
        // A button that cannot be pressed is handled like a missing one, with the same error line.
        if (b && !b->canPress()) b = nullptr;
    } else {
        what = "op '" + p.op + "'" + (kindOf(p.arg) == OpArgKind::None ? "" : " with " + opArgText(p.arg));
        b = findButton(p.op, p.arg);
    }
    if (!b) {
        logError("UI: press of ", what, " found no active button to press");
        return false;
    }
    // A press stands for a tap on the button's middle: what covers it there (a dialog's blocker) takes it.
    if (const UiFrame* rt = b->object().getComponent<UiFrame>(); rt && rt->screenRect().width > 0) {
        const UiRect& r = rt->screenRect();
        // A label over the middle inherits this button and so does not count as cover. If nothing
        // is hit there, the press goes ahead.
        const Hit h = hitTest(Vec2(r.x + r.width * 0.5f, r.y + r.height * 0.5f));
        if (h.rect && h.button != b) {
            logError("UI: press of ", what, ": the button is covered by ", h.rect->object().path());
            return false;
        }
    }
    return b->press();
}

void UiSystem::input(World& world) {
    Input& in = Input::of(world);
    // Comes first, as everything below tests against this frame's rectangles and order.
    layout(world);
    for (const Input::Press& p : in.takePresses()) press(world, p);
    for (const Touch& touch : in.touches())
        if (touch.phase == TouchPhase::Began)
            if (const Hit h = hitTest(touch.position); h.rect)
                in.setTouchTop({touch.id, h.rect->drawOrder(), &h.rect->object()});
    const Vec2 at = in.pointerPosition();
    if (in.pointerWentDown()) {
        const Hit h = hitTest(at);
        // A press that hits no UI element is not consumed.
        if (h.rect) {
            in.consumePointerPress();
            in.swallowMouseClick();
            pressed_ = h.button;
            // A slider that is not interactable still takes the press but is not dragged.
            dragging_ = h.slider && h.slider->interactable ? h.slider : nullptr;
        }
    }
    // Also runs in the frame of the press, so the slider jumps to the pointer at once, and goes on
    // while the pointer is outside it. With x 100 and width 200, a pointer at 150 gives 0.25.
    if (Slider* s = dragging_.get()) {
        if (UiFrame* rt = s->object().getComponent<UiFrame>(); rt && rt->screenRect().width > 0)
            s->setNormalizedValue((at.x - rt->screenRect().x) / rt->screenRect().width);
    }
    if (in.pointerWentUp()) {
        Button* down = pressed_.get();
        // Both are cleared before the click runs, so the operations it calls find no press still
        // held.
        pressed_.reset();
        dragging_.reset();
        // A click is a press and a release over the same button.
        if (down && down->canPress() && hitTest(at).button == down) down->press();
    }
    // A copy, so the loop stays valid should a handler cause a new layout, which clears handlers_.
    const auto handlers = handlers_;
    for (const auto& [owner, handler] : handlers) {
        // The raw handler pointer may be used only while its owner is alive; an earlier handler or
        // press may have destroyed or disabled it.
        Component* c = owner.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (auto* rt = c->object().getComponent<UiFrame>()) handler->handlePointers(in, *rt);
    }
}

}  // namespace quorvel
