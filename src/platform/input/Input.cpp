/*
 * Turns queued key, button, pointer and touch events into a state that holds still for one frame.
 * The feed calls come first; input, run once per frame, applies what they queued, so down and up
 * edges last until its next run. The drive calls for on-screen controls act at once and should
 * come after input, which clears their edges and axis values. Queries combine both kinds, and a
 * virtual button also listens to its keys.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>

#include "platform/core/Log.h"

namespace quorvel {
namespace {
constexpr std::array<std::string_view, 18> kKeys{"LeftShift", "Space", "R", "Tab", "E", "F",
                                                 "Escape", "Mouse0", "Mouse1", "W", "A", "S",
                                                 "D", "Left", "Right", "Up", "Down", "LeftControl"};
constexpr std::array<std::string_view, 3> kButtons{"Fire1", "Fire2", "Jump"};
constexpr std::array<std::string_view, 4> kAxes{"Horizontal", "Vertical", "Mouse X", "Mouse Y"};

// Which keys also drive each virtual button.
std::array<std::string_view, 2> keysOf(std::string_view button) {
    if (button == "Fire1") return {"Mouse0", "LeftControl"};
    if (button == "Fire2") return {"Mouse1", ""};
    if (button == "Jump") return {"Space", ""};
    return {"", ""};
}

template <size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}
}  // namespace

bool Input::isKnownKey(std::string_view name) { return contains(kKeys, name); }
bool Input::isKnownButton(std::string_view name) { return contains(kButtons, name); }
bool Input::isKnownAxis(std::string_view name) { return contains(kAxes, name); }

const Input::Switch* Input::findKey(std::string_view name) const {
    for (const auto& k : keys_)
        if (k.name == name) return &k;
    return nullptr;
}
const Input::Switch* Input::findButton(std::string_view name) const {
    for (const auto& b : buttons_)
        if (b.name == name) return &b;
    return nullptr;
}
Input::Switch& Input::keyState(std::string_view name) {
    for (auto& k : keys_)
        if (k.name == name) return k;
    keys_.push_back({std::string(name)});
    return keys_.back();
}
Input::Switch& Input::buttonState(std::string_view name) {
    for (auto& b : buttons_)
        if (b.name == name) return b;
    buttons_.push_back({std::string(name)});
    return buttons_.back();
}

const Input::Switch* Input::findDriven(std::string_view name) const {
    for (const auto& d : driven_)
        if (d.name == name) return &d;
    return nullptr;
}

// A swallowed press hides only the fed key; the same name driven by an on-screen control still
// counts.
bool Input::key(std::string_view name) const {
    const Switch* s = findKey(name);
    const Switch* d = findDriven(name);
    return (s && s->held && !s->swallowed) || (d && d->held);
}
bool Input::keyDown(std::string_view name) const {
    const Switch* s = findKey(name);
    const Switch* d = findDriven(name);
    return (s && s->down && !s->swallowed) || (d && d->down);
}
bool Input::keyUp(std::string_view name) const {
    const Switch* s = findKey(name);
    const Switch* d = findDriven(name);
    return (s && s->up && !s->swallowed) || (d && d->up);
}

// Only a press that began this frame is hidden, so this has to run after input and before the
// click is read. It then stays hidden through its release, and for Fire1 too, as button and its
// siblings ask through the key queries.
void Input::swallowMouseClick() {
    for (auto& k : keys_)
        if (k.name == "Mouse0" && k.down) k.swallowed = true;
}

bool Input::button(std::string_view name) const {
    const Switch* s = findButton(name);
    if (s && s->held) return true;
    if (const Switch* d = findDriven(name); d && d->held) return true;
    for (auto k : keysOf(name))
        if (!k.empty() && key(k)) return true;
    return false;
}
// Each source reports its own edge: LeftControl pressed while Mouse0 is held gives Fire1 a second
// down.
bool Input::buttonDown(std::string_view name) const {
    const Switch* s = findButton(name);
    if (s && s->down) return true;
    if (const Switch* d = findDriven(name); d && d->down) return true;
    for (auto k : keysOf(name))
        if (!k.empty() && keyDown(k)) return true;
    return false;
}
bool Input::buttonUp(std::string_view name) const {
    const Switch* s = findButton(name);
    if (s && s->up) return true;
    if (const Switch* d = findDriven(name); d && d->up) return true;
    for (auto k : keysOf(name))
        if (!k.empty() && keyUp(k)) return true;
    return false;
}

float Input::heldAxis(std::string_view name, bool& set) const {
    for (const auto& [n, v] : axes_)
        if (n == name) {
            set = true;
            return v;
        }
    set = false;
    return 0;
}

float Input::axis(std::string_view name) const {
    bool set = false;
    const float held = heldAxis(name, set);
    // Mouse axes carry movement, not a position, so they skip the clamp below.
    if (name == "Mouse X") return held + mouse_.x;
    if (name == "Mouse Y") return held + mouse_.y;
    float keys = 0;
    if (name == "Horizontal") keys = (key("D") || key("Right") ? 1.f : 0.f) - (key("A") || key("Left") ? 1.f : 0.f);
    if (name == "Vertical") keys = (key("W") || key("Up") ? 1.f : 0.f) - (key("S") || key("Down") ? 1.f : 0.f);
    for (const auto& [n, v] : drivenAxes_)
        if (n == name) keys += v;
    // Keys, stick and fed value add up before the clamp: D with a stick at 0.6 gives 1.6, cut to
    // 1; D and A together cancel to 0.
    return std::clamp(held + keys, -1.f, 1.f);
}

void Input::feedKey(std::string_view name, bool down) {
    if (!isKnownKey(name)) {
        logError("Input.feedKey: unknown key '", outsideText(name), "'");
        return;
    }
    pending_.push_back({std::string(name), down, false});
}

void Input::feedButton(std::string_view name, bool down) {
    if (!isKnownButton(name)) {
        if (isKnownKey(name)) return feedKey(name, down);
        logError("Input.feedButton: unknown button '", outsideText(name), "'");
        return;
    }
    pending_.push_back({std::string(name), down, true});
}

// Unlike keys, a fed axis takes effect at once and keeps its value until it is fed again.
void Input::feedAxis(std::string_view name, float value) {
    if (!isKnownAxis(name)) {
        logError("Input.feedAxis: unknown axis '", outsideText(name), "'");
        return;
    }
    for (auto& [n, v] : axes_)
        if (n == name) {
            v = value;
            return;
        }
    axes_.emplace_back(std::string(name), value);
}

void Input::feedPointer(std::string_view phase, Vec2 position) {
    int p = phase == "down" ? 0 : phase == "move" ? 1 : phase == "up" ? 2 : -1;
    if (p < 0) {
        logError("Input.feedPointer: unknown phase '", phase, "'");
        return;
    }
    pendingPointer_.push_back({p, position});
}

// Ids start at 1 because updateTouches uses 0 for the pointer.
void Input::feedTouch(int id, std::string_view phase, Vec2 position) {
    const int p = phase == "down" ? 0 : phase == "move" ? 1 : phase == "up" ? 2 : -1;
    if (p < 0 || id < 1) {
        logError("Input.feedTouch: bad touch ", id, " phase '", phase, "'");
        return;
    }
    pendingTouches_.push_back({id, p, position});
}

void Input::driveButton(std::string_view name, bool held) {
    if (!isKnownButton(name) && !isKnownKey(name)) {
        logError("Input.driveButton: unknown button '", outsideText(name), "'");
        return;
    }
    Switch* s = nullptr;
    for (auto& d : driven_)
        if (d.name == name) s = &d;
    if (!s) {
        driven_.push_back({std::string(name)});
        s = &driven_.back();
    }
    // Edges come from the change against the last held state, so a control may call this every
    // frame with the same value.
    if (held && !s->held) s->down = true;
    if (!held && s->held) s->up = true;
    s->held = held;
}

// Lasts until the next input, so a stick has to drive its axis every frame. Mouse axes are refused
// because axis returns for them before driven values are added.
void Input::driveAxis(std::string_view name, float value) {
    if (name != "Horizontal" && name != "Vertical") {
        logError("Input.driveAxis: '", name, "' cannot be driven by a stick");
        return;
    }
    for (auto& [n, v] : drivenAxes_)
        if (n == name) {
            v = value;
            return;
        }
    drivenAxes_.emplace_back(std::string(name), value);
}

// Must run before input empties pendingPointer_, which is read here and again for the pointer's
// own state.
void Input::updateTouches() {
    // Fingers lifted last frame are gone; the rest stand still until an event moves them.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = Vec2(0);
    }
    auto find = [this](int id) -> Touch* {
        for (Touch& t : touches_)
            if (t.id == id) return &t;
        return nullptr;
    };
    // A down for an id already known counts as a move, and a move or up for an unknown id is
    // ignored, so a mouse moving with no button pressed makes no touch.
    auto apply = [&](int id, int phase, Vec2 at) {
        Touch* t = find(id);
        if (phase == 0 && !t) {
            touches_.push_back({id, at, Vec2(0), TouchPhase::Began});
            return;
        }
        if (!t) return;
        // Deltas add up over the frame: moves of +3 and -3 leave 0, and the touch counts as
        // stationary. A touch that began this frame stays Began however far it moves, unless it is
        // lifted.
        t->delta += at - t->position;
        t->position = at;
        if (phase == 2) t->phase = TouchPhase::Ended;
        else if (t->phase != TouchPhase::Began) t->phase = t->delta == Vec2(0) ? TouchPhase::Stationary : TouchPhase::Moved;
    };
    for (const PointerEvent& e : pendingPointer_) apply(0, e.phase, e.at);
    for (const TouchEvent& e : pendingTouches_) apply(e.id, e.phase, e.at);
    pendingTouches_.clear();
}

// Sources run first so that what they feed is applied in this same frame.
void Input::input(World& world) {
    // Index loop: a source may add another source.
    for (std::size_t i = 0; i < sources_.size(); ++i) sources_[i](world, *this);
    for (auto& d : driven_) d.down = d.up = false;
    drivenAxes_.clear();
    touchTops_.clear();
    updateTouches();
    for (auto& k : keys_) {
        k.down = k.up = false;
        // Checked before this frame's events, so the frame of the release is still hidden and the
        // flag falls one frame later.
        if (!k.held) k.swallowed = false;
    }
    for (auto& b : buttons_) b.down = b.up = false;
    // Events are applied in order, so a press and release within one frame set both down and up
    // and leave held false; a quick tap is not lost.
    for (const Event& e : pending_) {
        Switch& s = e.isButton ? buttonState(e.name) : keyState(e.name);
        if (e.down && !s.held) s.down = true;
        if (!e.down && s.held) s.up = true;
        s.held = e.down;
    }
    pending_.clear();
    mouse_ = pendingMouse_;
    pendingMouse_ = Vec2(0);
    pointerDown_ = pointerUp_ = pointerConsumed_ = false;
    for (const PointerEvent& e : pendingPointer_) {
        pointer_ = e.at;
        if (e.phase == 0 && !pointerHeld_) pointerDown_ = pointerHeld_ = true;
        if (e.phase == 2 && pointerHeld_) {
            pointerUp_ = true;
            pointerHeld_ = false;
        }
    }
    pendingPointer_.clear();
    // A press is offered for one frame; what is still here at the next input was taken by nobody.
    for (const Press& p : presses_)
        logError("input: press of ", p.path.empty() ? "op '" + p.op + "'" : "'" + p.path + "'",
                 " found no button to press");
    presses_ = std::move(pendingPresses_);
    pendingPresses_.clear();
}

}  // namespace quorvel
