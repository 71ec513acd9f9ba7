#pragma once
// The phone's activity bridge, reduced to what starting the share chooser
// needs: classes and objects by name, static fields, method calls and the
// current activity, over a small table of known names. An unknown class,
// field or method, or arguments of the wrong kind, is one error line and
// gives the harmless default: an empty string or a null object, on which
// every later call is again one error line.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvel {

class Services;

struct BridgeObject {
    std::uint32_t id = 0;  // 0: null
    explicit operator bool() const { return id != 0; }
};
struct BridgeClass {
    std::string name;  // empty: a class that was not found
    explicit operator bool() const { return !name.empty(); }
};
using BridgeValue = std::variant<std::monostate, std::string, BridgeObject>;

class ActivityBridge {
public:
    static constexpr const char* kIntentClass = "android.content.Intent";
    // The engine's player class; its static field "currentActivity" is the activity.
    static constexpr const char* kPlayerClass = "org.quorvel.player.PlayerActivity";

    explicit ActivityBridge(Services& services) : services_(services) {}

    BridgeClass findClass(std::string_view name);
    // A new object of a known class, no constructor arguments.
    BridgeObject newObject(std::string_view className);
    std::string getStaticString(const BridgeClass& cls, std::string_view field);
    BridgeObject getStaticObject(const BridgeClass& cls, std::string_view field);
    // Calls a method and returns the object it returns (null for none).
    BridgeObject call(BridgeObject target, std::string_view method, const std::vector<BridgeValue>& args);
    BridgeObject callStatic(const BridgeClass& cls, std::string_view method, const std::vector<BridgeValue>& args);

    // What an intent object holds (tests and the chooser read it).
    struct Intent {
        std::string action;
        std::string type;
        std::map<std::string, std::string> extras;
        std::uint32_t inner = 0;  // a chooser's wrapped intent
    };
    const Intent* intent(BridgeObject object) const;

private:
    struct Object {
        std::string className;
        Intent intent;
    };
    Object* object(BridgeObject o, std::string_view method);
    BridgeObject make(std::string className);
    void startActivity(const Object& chooser);

    Services& services_;
    std::map<std::uint32_t, Object> objects_;
    std::uint32_t nextId_ = 1;
    std::uint32_t activity_ = 0;
};

}  // namespace quorvel
