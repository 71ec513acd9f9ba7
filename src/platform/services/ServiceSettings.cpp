/*
 * Turns JSON into the state of a world's Services: live behaviour settings, and the configuration
 * the game reads. Flat settings go through a table that pairs each dotted key with a setter, which
 * checks the JSON type, writes through a pointer to member or calls a service, and gives a reason
 * when it refuses. The whole configuration document is first scanned for unknown sections and
 * keys, then read field by field, and its "services" section goes through that same table last.
 * Errors add up in one flag while the remaining keys are still applied, so a false result can come
 * with a partly changed state.
 */
#include "platform/services/ServiceSettings.h"

#include <functional>
#include <string_view>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/services/GameServices.h"
#include "platform/services/InterstitialNetwork.h"
#include "platform/services/Services.h"

namespace quorvel {
namespace {

using SettingsJson = nlohmann::json;
// The upper limit is also spelled out in the message of readFrames, so change both together.
constexpr int kMaxFrames = 1000000;

// Each setter reads one value; on a wrong value it fills `why` and returns false.
using Setter = std::function<bool(Services&, const SettingsJson&, std::string& why)>;

// The setter holds only the pointer to member and finds the object through the Services passed at
// call time, so one table serves every world.
Setter boolean(bool ServiceSettings::*field) {
    return [field](Services& s, const SettingsJson& v, std::string& why) {
        // The comma operator stores the reason and then returns false; the other setters use the
        // same form.
        if (!v.is_boolean()) return why = "expected true or false", false;
        s.settings().*field = v.get<bool>();
        return true;
    };
}
// Two pointers pick the target: `which` selects the network's LoadBehaviour, `field` the flag in
// it. For "banner.fill" that is settings().banner.fill.
Setter boolean(bool LoadBehaviour::*field, LoadBehaviour ServiceSettings::*which) {
    return [field, which](Services& s, const SettingsJson& v, std::string& why) {
        if (!v.is_boolean()) return why = "expected true or false", false;
        s.settings().*which.*field = v.get<bool>();
        return true;
    };
}
bool readFrames(const SettingsJson& v, int& out, std::string& why) {
    // The integer test comes first because get would throw on a string. A float such as 2.0 is
    // refused too. Comparing as long long before narrowing means 3000000000 is rejected instead of
    // being cut down to some int.
    if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > kMaxFrames)
        return why = "expected a whole number of frames from 1 to 1000000", false;
    out = v.get<int>();
    return true;
}
Setter frames(int ServiceSettings::*field) {
    return [field](Services& s, const SettingsJson& v, std::string& why) { return readFrames(v, s.settings().*field, why); };
}
Setter latency(LoadBehaviour ServiceSettings::*which) {
    return [which](Services& s, const SettingsJson& v, std::string& why) {
        return readFrames(v, (s.settings().*which).latencyFrames, why);
    };
}
Setter message(LoadBehaviour ServiceSettings::*which) {
    return [which](Services& s, const SettingsJson& v, std::string& why) {
        if (!v.is_string()) return why = "expected a message string", false;
        (s.settings().*which).error = v.get<std::string>();
        return true;
    };
}
// `expected` is kept as a bare pointer inside the setter, so it must outlive the table; string
// literals do. An empty string is accepted here.
Setter text(std::string ServiceSettings::*field, const char* expected) {
    return [field, expected](Services& s, const SettingsJson& v, std::string& why) {
        if (!v.is_string()) return why = expected, false;
        s.settings().*field = v.get<std::string>();
        return true;
    };
}
// A string that must be one of `names`, stored as the matching value.
template <class T>
Setter oneOf(T ServiceSettings::*field, std::vector<std::pair<const char*, T>> names) {
    // A match assigns and then returns true through the comma operator, so "refuse" for signIn
    // stores false yet counts as success. A value that isn't a string and a string that isn't
    // listed both fall through to the message, which names every choice, such as: expected one of
    // "accept" "refuse".
    return [field, names](Services& s, const SettingsJson& v, std::string& why) {
        if (v.is_string())
            for (const auto& [n, value] : names)
                if (v.get<std::string>() == n) return s.settings().*field = value, true;
        why = "expected one of";
        for (const auto& [n, value] : names) why += std::string(" \"") + n + "\"";
        return false;
    };
}

const std::vector<std::pair<const char*, AdAction>> kActions{
    {"close", AdAction::Close}, {"click", AdAction::Click}, {"dismiss", AdAction::Dismiss}};

// Built once, on the first call. The dots are plain characters of one flat key, not a path into
// nested objects. Most entries store a value that is read later; "signedIn" and "inject" act on a
// service at once.
const std::vector<std::pair<std::string_view, Setter>>& setters() {
    static const std::vector<std::pair<std::string_view, Setter>> table{
        {"banner.fill", boolean(&LoadBehaviour::fill, &ServiceSettings::banner)},
        {"banner.latencyFrames", latency(&ServiceSettings::banner)},
        {"banner.error", message(&ServiceSettings::banner)},
        {"interstitial.fill", boolean(&LoadBehaviour::fill, &ServiceSettings::interstitial)},
        {"interstitial.latencyFrames", latency(&ServiceSettings::interstitial)},
        {"interstitial.error", message(&ServiceSettings::interstitial)},
        {"interstitial.action", oneOf(&ServiceSettings::interstitialAction, kActions)},
        {"rewarded.fill", boolean(&LoadBehaviour::fill, &ServiceSettings::rewarded)},
        {"rewarded.latencyFrames", latency(&ServiceSettings::rewarded)},
        {"rewarded.error", message(&ServiceSettings::rewarded)},
        {"rewarded.result", oneOf(&ServiceSettings::rewardedResult,
                                  {{"finished", VideoResult::Finished}, {"skipped", VideoResult::Skipped}})},
        {"rewarded.amount",
         [](Services& s, const SettingsJson& v, std::string& why) {
             // Whole and fractional numbers both pass: 3 is stored as 3.0.
             if (!v.is_number()) return why = "expected a number", false;
             s.settings().rewardAmount = v.get<double>();
             return true;
         }},
        {"rewarded.type", text(&ServiceSettings::rewardType, "expected a string")},
        {"video.ready", boolean(&ServiceSettings::videoReady)},
        {"video.rewarded.ready", boolean(&ServiceSettings::videoRewardedReady)},
        {"video.latencyFrames", frames(&ServiceSettings::videoLatencyFrames)},
        {"video.result", oneOf(&ServiceSettings::videoResult, {{"finished", VideoResult::Finished},
                                                               {"skipped", VideoResult::Skipped},
                                                               {"failed", VideoResult::Failed}})},
        {"interstitialnet.cached", boolean(&LoadBehaviour::fill, &ServiceSettings::interstitialNet)},
        {"interstitialnet.latencyFrames", latency(&ServiceSettings::interstitialNet)},
        {"interstitialnet.error",
         [](Services& s, const SettingsJson& v, std::string& why) {
             // The name is checked against ImpressionError but stored as text, since LoadBehaviour
             // keeps its error as a string for all networks. "NoFill" passes, "No fill" doesn't.
             if (!v.is_string() || !enumFromName<ImpressionError>(v.get<std::string>()))
                 return why = "expected an impression error name", false;
             s.settings().interstitialNet.error = v.get<std::string>();
             return true;
         }},
        {"interstitialnet.action", oneOf(&ServiceSettings::interstitialNetAction, kActions)},
        {"showFrames", frames(&ServiceSettings::showFrames)},
        {"signIn", oneOf(&ServiceSettings::signInAccept, {{"accept", true}, {"refuse", false}})},
        {"signIn.latencyFrames", frames(&ServiceSettings::signInLatencyFrames)},
        {"signedIn",
         [](Services& s, const SettingsJson& v, std::string& why) {
             if (!v.is_boolean()) return why = "expected true or false", false;
             s.gameServices().setAuthenticated(v.get<bool>());
             return true;
         }},
        {"share.choice", text(&ServiceSettings::shareChoice, "expected a share target or \"cancel\"")},
        {"inject",
         [](Services& s, const SettingsJson& v, std::string& why) {
             // A single event object is wrapped into a list of one, so both forms share the loop
             // below.
             const SettingsJson list = v.is_array() ? v : SettingsJson::array({v});
             // Everything is parsed before anything is injected: if the second of three events is
             // bad, the first isn't sent either. An empty list succeeds and does nothing.
             std::vector<std::pair<NetEvent, int>> parsed;
             for (const auto& one : list) {
                 auto p = InterstitialNetwork::parseInjection(one, why);
                 if (!p) return false;
                 parsed.push_back(*p);
             }
             for (auto& [event, delay] : parsed) s.interstitialNet().inject(event, delay);
             return true;
         }},
    };
    return table;
}

// Collects into a local list and moves it to `out` only once every element has passed, so ["Mail",
// ""] leaves the previous list whole.
bool readStrings(const SettingsJson& v, std::vector<std::string>& out, std::string& why) {
    if (!v.is_array() || v.empty()) return why = "expected a non-empty list of strings", false;
    std::vector<std::string> list;
    for (const auto& e : v) {
        if (!e.is_string() || e.get<std::string>().empty()) return why = "expected a non-empty list of strings", false;
        list.push_back(e.get<std::string>());
    }
    out = std::move(list);
    return true;
}

// Scripted changes are traced key by key; the config file's are not (one line for the file).
bool applySettings(World& world, const nlohmann::json& services, bool trace) {
    if (!services.is_object()) {
        logError("services: expected an object of settings, got ", outsideText(services.dump()));
        return false;
    }
    Services& s = Services::of(world);
    bool ok = true;
    // nlohmann::json keeps object keys sorted, so settings apply in key order, not in the order
    // written: "inject" runs before "signedIn".
    for (const auto& item : services.items()) {
        // Named copies: lambdas cannot capture structured bindings before C++20's fix (clang 14).
        const std::string& key = item.key();
        const SettingsJson& value = item.value();
        const auto& table = setters();
        auto it = std::find_if(table.begin(), table.end(), [&key](const auto& e) { return e.first == key; });
        std::string why;
        if (it == table.end()) {
            logError("services: unknown key '", outsideText(key), "'");
            ok = false;
        } else if (!it->second(s, value, why)) {
            logError("services: ", outsideText(key), " = ", outsideText(value.dump()), ": ", why);
            ok = false;
        } else if (trace) {
            // Strings are passed on without their JSON quotes, other values as JSON text: accept,
            // but 30 or false.
            Trace::get().write("services", key + "=" + traceValue(value.is_string() ? value.get<std::string>()
                                                                                    : value.dump()));
        }
    }
    return ok;
}

}  // namespace

bool applyServiceSettings(World& world, const nlohmann::json& services) { return applySettings(world, services, true); }

// Only keys that are present and valid overwrite the configuration; everything else keeps its
// current value, at first the defaults of ServiceConfig.
bool applyServiceConfig(World& world, const nlohmann::json& doc) {
    if (!doc.is_object()) {
        logError("game.json: expected an object");
        return false;
    }
    Services& s = Services::of(world);
    ServiceConfig& c = s.config();
    bool ok = true;
    auto fail = [&ok](const std::string& where, const std::string& why) {
        logError("game.json: ", where, ": ", why);
        ok = false;
    };
    auto text = [&](const SettingsJson& section, const std::string& sectionName, const char* key, std::string& out,
                    bool allowEmpty = false) {
        // A missing key is no error and leaves `out` alone.
        if (!section.contains(key)) return;
        const SettingsJson& v = section[key];
        if (!v.is_string() || (!allowEmpty && v.get<std::string>().empty()))
            return fail(sectionName + "." + key, "expected a non-empty string");
        out = v.get<std::string>();
    };
    // Used only to report unknown names. A new key needs an entry here and a read further down:
    // without the entry it is reported as unknown, without the read it is accepted and has no
    // effect.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> known{
        {"ads", {"bannerId", "interstitialId", "rewardedId", "videoGameId", "videoTestMode"}},
        {"store", {"scheme", "gamePage", "makerPage", "siblingPage", "siblingPageTwo"}},
        {"share", {"targets"}},
        {"interstitialnet", {"locations"}},
        {"url", {"opener"}},
        {"services", {}},
    };
    for (const auto& item : doc.items()) {
        const std::string& name = item.key();
        const SettingsJson& section = item.value();
        auto k = std::find_if(known.begin(), known.end(), [&name](const auto& e) { return e.first == name; });
        if (k == known.end()) {
            fail(name, "unknown section");
            continue;
        }
        if (!section.is_object()) {
            fail(name, "expected an object");
            continue;
        }
        // The keys of this section are checked by applySettings; without this skip each would be
        // reported against the empty list above.
        if (name == "services") continue;
        for (const auto& [key, v] : section.items())
            if (std::find(k->second.begin(), k->second.end(), key) == k->second.end()) fail(name + "." + key, "unknown key");
    }
    const SettingsJson none = SettingsJson::object();
    // A missing or malformed section becomes the empty object, so its reads find nothing; the loop
    // above has already reported a malformed one. The contains test must come first, because
    // operator[] on a const json needs an existing key.
    const SettingsJson& ads = doc.contains("ads") && doc["ads"].is_object() ? doc["ads"] : none;
    text(ads, "ads", "bannerId", c.bannerId);
    text(ads, "ads", "interstitialId", c.interstitialId);
    text(ads, "ads", "rewardedId", c.rewardedId);
    text(ads, "ads", "videoGameId", c.videoGameId);
    if (ads.contains("videoTestMode")) {
        if (ads["videoTestMode"].is_boolean()) c.videoTestMode = ads["videoTestMode"].get<bool>();
        else fail("ads.videoTestMode", "expected true or false");
    }
    const SettingsJson& store = doc.contains("store") && doc["store"].is_object() ? doc["store"] : none;
    text(store, "store", "scheme", c.storeScheme);
    text(store, "store", "gamePage", c.gameStorePage);
    text(store, "store", "makerPage", c.makerStorePage);
    text(store, "store", "siblingPage", c.siblingStorePage);
    text(store, "store", "siblingPageTwo", c.siblingStorePageTwo);
    std::string why;
    // readStrings runs only if the list is present, so fail is reached only for a bad list, never
    // for an absent one.
    if (doc.contains("share") && doc["share"].is_object() && doc["share"].contains("targets") &&
        !readStrings(doc["share"]["targets"], c.shareTargets, why))
        fail("share.targets", why);
    if (doc.contains("interstitialnet") && doc["interstitialnet"].is_object() &&
        doc["interstitialnet"].contains("locations") &&
        !readStrings(doc["interstitialnet"]["locations"], c.interstitialLocations, why))
        fail("interstitialnet.locations", why);
    const SettingsJson& url = doc.contains("url") && doc["url"].is_object() ? doc["url"] : none;
    text(url, "url", "opener", c.opener);
    // applySettings has logged its own error lines, so only the flag is lowered here instead of
    // calling fail.
    if (doc.contains("services") && doc["services"].is_object() && !applySettings(world, doc["services"], false))
        ok = false;
    return ok;
}

}  // namespace quorvel
