#pragma once
// A scripted input timeline for headless runs (--input FILE): key, button, axis,
// pointer and UI-press events by frame or by game time, plus service settings
// handed to whoever runs the simulated services. Format: docs/scripted-input.md.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/input/Input.h"

namespace quorvel {

class ScriptedInput {
public:
    // Null with `error` naming the first bad event ("event 3: ...") when malformed.
    static std::shared_ptr<ScriptedInput> fromJson(const Json& doc, std::string& error);

    // Feeds `input` at the start of every step 1 from now on.
    static void attach(const std::shared_ptr<ScriptedInput>& script, Input& input);

    // Feeds the events due in the current frame (frame number reached, or game time
    // at the start of the frame at or past their time), in file order.
    void feed(World& world, Input& input);

    // Receives each "services" entry when it falls due.
    std::function<void(const Json&)> services;

    std::size_t size() const { return events_.size(); }
    std::size_t remaining() const { return events_.size() - fired_; }

private:
    enum class Kind { Key, Button, Axis, Pointer, Press, Services };
    struct Event {
        std::size_t index;  // position in the file, 1-based
        bool byTime;
        std::int64_t frame;
        double time;
        Kind kind;
        std::string name;  // key/button/axis name, pointer phase
        bool down = false;
        float value = 0;
        Vec2 at{0};
        Input::Press press;
        Json settings;
    };
    static bool parseEvent(const Json& j, Event& e, std::string& why);
    void fire(const Event& e, Input& input);
    std::string label(const Event& e) const;

    std::vector<Event> events_;  // by frame first, then by time; each list stable
    std::vector<std::size_t> byFrame_, byTime_;
    std::size_t nextFrame_ = 0, nextTime_ = 0, fired_ = 0;
};

}  // namespace quorvel
