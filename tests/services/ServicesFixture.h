#pragma once
// A headless world with the services, a listener component whose callbacks
// record "<frame> <event>", and the trace captured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Trace.h"
#include "platform/services/Services.h"
#include "support/TestWorld.h"

namespace quorvel::test {

class ServicesTest : public ::testing::Test {
protected:
    ServicesTest() {
        Trace::get().startCapture();
        listenerObject = tw.create("Listener");
        listener = listenerObject->addComponent<Component>();
        // Short, distinct delays so the frames in the tables tell them apart.
        auto& s = services.settings();
        s.banner.latencyFrames = s.interstitial.latencyFrames = s.rewarded.latencyFrames = 2;
        s.interstitialNet.latencyFrames = s.videoLatencyFrames = s.signInLatencyFrames = 2;
        s.showFrames = 3;
    }
    ~ServicesTest() override { Trace::get().stopCapture(); }

    int frame() { return static_cast<int>(tw.world().time().frame); }
    void note(const std::string& what) { events.push_back(std::to_string(frame()) + " " + what); }
    auto recorder(const std::string& what) {
        return [this, what] { note(what); };
    }
    // Steps until the world has run frame `n`.
    void stepTo(int n) {
        while (frame() < n) tw.step();
    }
    std::vector<std::string> traced(const std::string& category) const {
        std::vector<std::string> out;
        for (const auto& l : Trace::get().captured()) {
            const auto sp = l.find(' ');
            if (l.compare(sp + 1, category.size() + 1, category + " ") == 0) out.push_back(l);
        }
        return out;
    }
    std::vector<std::string> errors() { return tw.log().linesStartingWith("error: "); }
    // A scene change: the listener is gone at once, between frames.
    void destroyListener() {
        tw.world().unloadScene();
        listener = nullptr;
    }

    TestWorld tw;
    Services& services = Services::of(tw.world());
    SceneObject* listenerObject = nullptr;
    Component* listener = nullptr;
    std::vector<std::string> events;
};

}  // namespace quorvel::test
