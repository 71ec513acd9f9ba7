#pragma once
// The scripted-input timeline (--input FILE): events at a frame (1 is the first)
// or at a game time, each one key, button, axis, pointer, press or services
// action, fed to the input layer at step 1 of its frame. The format is in
// docs/components.md.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/input/Input.h"

namespace quorvel {

class ScriptedInput {
public:
    // Reads the file; false with one line in `error` when it is malformed (the run stops with exit 2).
    bool load(const std::string& path, std::string& error);
    bool parse(const Json& j, std::string& error);
    // Feeds the world's input from now on. The timeline must outlive the world's frames.
    void attach(World& world);
    // Where "services" events go (the offline services); without one they give a warning.
    void setServiceHandler(std::function<void(const Json&)> handler) { services_ = std::move(handler); }
    std::size_t pending() const;

private:
    struct Event {
        std::size_t index = 0;  // 1-based place in the file, for error lines
        std::int64_t frame = 0;
        std::optional<double> time;
        Json action;
        bool done = false;
    };
    void feed(Input& input, World& world);
    void apply(Input& input, Event& e);
    std::string where(const Event& e) const;

    std::vector<Event> events_;
    std::function<void(const Json&)> services_;
};

}  // namespace quorvel
