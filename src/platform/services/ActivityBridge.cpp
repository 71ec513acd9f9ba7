/*
 * Imitates the few Android calls that open a share chooser, and shows the chooser as an overlay. A
 * caller creates an intent, fills it through call, wraps it with callStatic's createChooser,
 * fetches the current activity and calls startActivity on it with the chooser. Objects live in one
 * map and are passed around as ids, so a chooser refers to its wrapped intent by number. The calls
 * are written to the share trace before they are checked, so refused ones show up there too.
 */
#include "platform/services/ActivityBridge.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/services/OverlayStack.h"
#include "platform/services/Services.h"

namespace quorvel {
namespace {

constexpr const char* kShare = "share";
constexpr const char* kActivityClass = "android.app.Activity";
constexpr const char* kActionSend = "android.intent.action.SEND";
constexpr const char* kActionChooser = "android.intent.action.CHOOSER";
constexpr const char* kExtraTitle = "android.intent.extra.TITLE";

// The only static strings getStaticString can return, keyed by the Java field name. startActivity
// compares and looks up these same values, so a changed value here has to match the ones used
// there.
constexpr std::array kIntentStrings{
    std::pair{"ACTION_SEND", kActionSend},
    std::pair{"ACTION_CHOOSER", kActionChooser},
    std::pair{"EXTRA_SUBJECT", "android.intent.extra.SUBJECT"},
    std::pair{"EXTRA_TEXT", "android.intent.extra.TEXT"},
    std::pair{"EXTRA_TITLE", kExtraTitle},
};

// A name accepted here can be found as a class but not necessarily created: newObject takes the
// intent class alone.
bool knownClass(std::string_view name) {
    return name == ActivityBridge::kIntentClass || name == ActivityBridge::kPlayerClass || name == kActivityClass;
}

// Objects are shown by id, so a null object prints as "#0", while an argument holding no value at
// all prints as "null".
std::string argText(const BridgeValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return traceValue(*s);
    if (const auto* o = std::get_if<BridgeObject>(&v)) return "#" + std::to_string(o->id);
    return "null";
}

// Calling startActivity on object 3 with object 2 as its argument gives "#3.startActivity(#2)".
std::string callText(std::string_view target, std::string_view method, const std::vector<BridgeValue>& args) {
    std::string t = std::string(target) + "." + std::string(method) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) t += (i ? ", " : "") + argText(args[i]);
    return t + ")";
}

// True when args are exactly `kinds` ('s' string, 'o' object); otherwise one error line.
bool argsAre(std::string_view where, const std::vector<BridgeValue>& args, std::string_view kinds) {
    // The counts are compared first and the loop stops at the first mismatch, so kinds is never
    // indexed past its end. For 'o' a null object is refused as well, because its id 0 converts to
    // false.
    bool ok = args.size() == kinds.size();
    for (std::size_t i = 0; ok && i < args.size(); ++i)
        ok = kinds[i] == 's' ? std::holds_alternative<std::string>(args[i])
                             : std::holds_alternative<BridgeObject>(args[i]) && std::get<BridgeObject>(args[i]);
    if (!ok) logError("ActivityBridge.", where, ": wrong arguments (", args.size(), " given)");
    return ok;
}

}  // namespace

BridgeClass ActivityBridge::findClass(std::string_view name) {
    Trace::get().write(kShare, "class " + traceValue(name));
    if (!knownClass(name)) {
        logError("ActivityBridge.findClass: unknown class '", name, "'");
        return {};
    }
    return {std::string(name)};
}

// Ids count up from 1, which leaves 0 free to mean null. Nothing here erases from the map, so an
// id stays valid as long as the bridge does.
BridgeObject ActivityBridge::make(std::string className) {
    const BridgeObject o{nextId_++};
    objects_.emplace(o.id, Object{std::move(className), {}});
    return o;
}

BridgeObject ActivityBridge::newObject(std::string_view className) {
    Trace::get().write(kShare, "new " + traceValue(className));
    if (className != kIntentClass) {
        logError("ActivityBridge.newObject: cannot create an object of class '", className, "'");
        return {};
    }
    return make(std::string(className));
}

// A class that was not found has an empty name, which matches no branch, so it ends at the error
// line below and shows there as "null".
std::string ActivityBridge::getStaticString(const BridgeClass& cls, std::string_view field) {
    Trace::get().write(kShare, "static " + (cls ? cls.name : std::string("null")) + "." + std::string(field));
    if (cls.name == kIntentClass)
        for (const auto& [name, value] : kIntentStrings)
            if (field == name) return value;
    logError("ActivityBridge.getStaticString: no string field '", field, "' on class '",
             cls ? cls.name : std::string("null"), "'");
    return {};
}

BridgeObject ActivityBridge::getStaticObject(const BridgeClass& cls, std::string_view field) {
    Trace::get().write(kShare, "static " + (cls ? cls.name : std::string("null")) + "." + std::string(field));
    if (cls.name == kPlayerClass && field == "currentActivity") {
        // The activity object is made on the first request and its id is kept, so later requests
        // return the same object.
        if (!activity_) activity_ = make(kActivityClass).id;
        return {activity_};
    }
    logError("ActivityBridge.getStaticObject: no object field '", field, "' on class '",
             cls ? cls.name : std::string("null"), "'");
    return {};
}

// Id 0 is never a key of the map, so a null object fails the lookup like an unknown id. The
// returned pointer stays valid while other objects are added, because inserting into a std::map
// does not move its elements.
ActivityBridge::Object* ActivityBridge::object(BridgeObject o, std::string_view method) {
    auto it = objects_.find(o.id);
    if (it != objects_.end()) return &it->second;
    logError("ActivityBridge.call: '", method, "' on a null object");
    return nullptr;
}

// Unlike object, this logs nothing and also gives null for an object that exists but is not an
// intent. Callers report the problem in their own words.
const ActivityBridge::Intent* ActivityBridge::intent(BridgeObject o) const {
    auto it = objects_.find(o.id);
    return it != objects_.end() && it->second.className == kIntentClass ? &it->second.intent : nullptr;
}

// The intent setters return the target itself, so calls can be chained. When the arguments are
// wrong they return null and leave the intent unchanged, and a chain that goes on from there logs
// an error for each further call.
BridgeObject ActivityBridge::call(BridgeObject target, std::string_view method, const std::vector<BridgeValue>& args) {
    Trace::get().write(kShare, "call " + callText("#" + std::to_string(target.id), method, args));
    Object* obj = object(target, method);
    if (!obj) return {};
    const std::string where = obj->className + "." + std::string(method);
    if (obj->className == kIntentClass) {
        Intent& in = obj->intent;
        if (method == "setAction") {
            if (!argsAre(where, args, "s")) return {};
            in.action = std::get<std::string>(args[0]);
            return target;
        }
        if (method == "setType") {
            if (!argsAre(where, args, "s")) return {};
            in.type = std::get<std::string>(args[0]);
            return target;
        }
        if (method == "putExtra") {
            if (!argsAre(where, args, "ss")) return {};
            // Setting the same key twice keeps the later value.
            in.extras[std::get<std::string>(args[0])] = std::get<std::string>(args[1]);
            return target;
        }
    } else if (obj->className == kActivityClass && method == "startActivity") {
        if (!argsAre(where, args, "o")) return {};
        const Object* in = object(std::get<BridgeObject>(args[0]), method);
        if (in && in->className == kIntentClass) startActivity(*in);
        else logError("ActivityBridge.", where, ": the argument is not an intent");
        // Null is the result on success too, so a caller cannot tell from it whether the chooser
        // opened.
        return {};
    }
    logError("ActivityBridge.call: unknown method '", where, "'");
    return {};
}

// The checks come before make, so a refused call uses up no id and leaves no half-filled chooser
// in the map.
BridgeObject ActivityBridge::callStatic(const BridgeClass& cls, std::string_view method,
                                        const std::vector<BridgeValue>& args) {
    const std::string name = cls ? cls.name : std::string("null");
    Trace::get().write(kShare, "callStatic " + callText(name, method, args));
    if (cls.name == kIntentClass && method == "createChooser") {
        if (!argsAre(name + ".createChooser", args, "os")) return {};
        const BridgeObject inner = std::get<BridgeObject>(args[0]);
        if (!intent(inner)) {
            logError("ActivityBridge.", name, ".createChooser: the argument is not an intent");
            return {};
        }
        const BridgeObject chooser = make(kIntentClass);
        Intent& c = objects_[chooser.id].intent;
        c.action = kActionChooser;
        c.extras[kExtraTitle] = std::get<std::string>(args[1]);
        // Only the id is stored, not a copy. Extras put on the wrapped intent after this call
        // still reach the chooser, because startActivity looks the intent up again.
        c.inner = inner.id;
        return chooser;
    }
    logError("ActivityBridge.callStatic: unknown static method '", name, ".", method, "'");
    return {};
}

void ActivityBridge::startActivity(const Object& obj) {
    // A send intent has to arrive inside a chooser. With send intent 1 wrapped by chooser 2, the
    // stored id 1 leads back to the send intent and the test passes. Passing intent 1 directly
    // leaves this pointer null, and a chooser wrapped in another chooser fails on the inner
    // action; both end in the error line.
    const Intent* inner = obj.intent.action == kActionChooser ? intent(BridgeObject{obj.intent.inner}) : nullptr;
    if (!inner || inner->action != kActionSend) {
        logError("ActivityBridge.startActivity: no activity handles action '", obj.intent.action, "'");
        return;
    }
    // A missing extra reads as an empty string, so an intent without a subject or text still opens
    // the chooser.
    auto extra = [inner](const char* key) {
        auto it = inner->extras.find(key);
        return it == inner->extras.end() ? std::string() : it->second;
    };
    const std::string subject = extra("android.intent.extra.SUBJECT");
    const std::string body = extra("android.intent.extra.TEXT");
    const std::string title = obj.intent.extras.count(kExtraTitle) ? obj.intent.extras.at(kExtraTitle) : "";
    Trace::get().write(kShare, "chooser title=" + traceValue(title) + " type=" + traceValue(inner->type));

    OverlayItem item;
    item.kind = "share";
    item.title = title;
    item.detail = subject + body;
    item.choices = services_.config().shareTargets;
    // Added before the configured choice is checked, so that "cancel" passes as a valid choice and
    // is there for the fallback below.
    item.choices.push_back("cancel");
    item.headlessChoice = services_.settings().shareChoice;
    // A configured choice that is not on offer becomes a cancel with an error line, so the overlay
    // is not given an answer missing from its own list.
    if (std::find(item.choices.begin(), item.choices.end(), item.headlessChoice) == item.choices.end()) {
        logError("ActivityBridge.startActivity: share choice '", item.headlessChoice, "' is not a target; cancelled");
        item.headlessChoice = "cancel";
    }
    // The callback holds its own copies of the strings and not the pointer to the intent, so what
    // it reports is the content as it was when the chooser opened, whenever the choice is made.
    // Choosing a target has no effect here beyond the trace line.
    services_.overlays().open(std::move(item), [subject, body, type = inner->type](const std::string& choice) {
        if (choice == "cancel")
            Trace::get().write(kShare, "cancelled");
        else
            Trace::get().write(kShare, "sent target=" + traceValue(choice) + " type=" + traceValue(type) +
                                           " subject=" + traceValue(subject) + " body=" + traceValue(body));
    });
}

}  // namespace quorvel
