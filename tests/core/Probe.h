/*
 * Probe turns hook calls into "name.hook" entries, and Journal joins them with spaces so a test
 * can compare a whole sequence as one string. The journal is a raw pointer owned by the test and
 * must outlive the probe's last hook.
 */
#pragma once
// A component that records every hook call into a shared journal.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace quorvel::test {

struct Journal {
    std::vector<std::string> entries;
    void add(const std::string& e) { entries.push_back(e); }
    std::string str() const {
        std::string s;
        for (const auto& e : entries) s += (s.empty() ? "" : " ") + e;
        return s;
    }
    void clear() { entries.clear(); }
};

class Probe : public Component {
    QUORVEL_COMPONENT(Probe, Component)
public:
    // Where a probe writes before anyone set its journal (hooks that run inside addComponent).
    static inline Journal* defaultJournal = nullptr;
    // Reads the default once, at construction; changing defaultJournal later does not affect
    // existing probes.
    Journal* journal = defaultJournal;
    bool logStart = true;
    std::string label;
    int frames = 0;
    int value = 0;

    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onStart() override {
        if (logStart) note("start");
    }
    void onFrame() override {
        // Counted even without a journal, so tests can check frames while recording nothing.
        ++frames;
        if (logFrames) note("frame");
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void Ping() { note("Ping"); }
    void SetValue(int v) {
        value = v;
        note("SetValue" + std::to_string(v));
    }
    Routine Steps();
    bool logFrames = false;

private:
    void note(const std::string& what) {
        // A label replaces the object's name, and a null journal makes the probe silent.
        if (journal) journal->add((label.empty() ? object().name() : label) + "." + what);
    }
};

}  // namespace quorvel::test
