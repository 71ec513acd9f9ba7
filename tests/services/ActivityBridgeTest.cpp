/*
 * Drives the activity bridge as calling code would, with classes, methods and static fields given
 * as strings. An Intent is filled call by call, wrapped by createChooser and started through the
 * player's currentActivity, which puts a chooser on the overlay stack. The shareChoice setting
 * decides the outcome, which appears in the trace once the frames have been stepped. Bad calls
 * write an error line to the world's log and give back an empty handle or string, so the tests
 * check both the result and the log.
 */
#include "platform/services/ActivityBridge.h"

#include "platform/services/OverlayStack.h"
#include "services/ServicesFixture.h"

namespace quorvel::test {
namespace {

class ActivityBridgeTest : public ServicesTest {
protected:
    // Bound to the services of the base fixture, which C++ constructs before this member.
    ActivityBridge& bridge = services.bridge();

    // The call sequence that starts the share chooser.
    void share(const std::string& subject, const std::string& body) {
        // The action and the extra keys are read from static fields of the class and not spelled
        // out, so the sequence covers those lookups too.
        const BridgeClass intentClass = bridge.findClass("android.content.Intent");
        const BridgeObject intent = bridge.newObject("android.content.Intent");
        bridge.call(intent, "setAction", {bridge.getStaticString(intentClass, "ACTION_SEND")});
        bridge.call(intent, "setType", {std::string("text/plain")});
        bridge.call(intent, "putExtra", {bridge.getStaticString(intentClass, "EXTRA_SUBJECT"), subject});
        bridge.call(intent, "putExtra", {bridge.getStaticString(intentClass, "EXTRA_TEXT"), body});
        const BridgeClass player = bridge.findClass(ActivityBridge::kPlayerClass);
        const BridgeObject activity = bridge.getStaticObject(player, "currentActivity");
        const BridgeObject chooser =
            bridge.callStatic(intentClass, "createChooser", {intent, std::string("Share Via")});
        // Starts the chooser and not the intent: the bridge answers a bare intent without an
        // action with an error, as the table of bad calls below shows.
        bridge.call(activity, "startActivity", {chooser});
    }
};

TEST_F(ActivityBridgeTest, TheShareSequenceOpensTheChooserAndTheChoiceIsTraced) {
    // The subject ends in a line break on purpose. It shows up raw in the overlay's detail and
    // escaped in the trace.
    share("Quorvel\n", "market://details?id=org.quorvel.game");
    EXPECT_TRUE(errors().empty()) << tw.log().joined();
    const OverlayItem* chooser = services.overlays().find("share");
    // Fatal, because the pointer is read below.
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->title, "Share Via");
    EXPECT_EQ(chooser->choices, (std::vector<std::string>{"Messages", "Mail", "Notes", "cancel"}));
    // Matches the subject followed directly by the body; the line break is the one the subject
    // brought along.
    EXPECT_EQ(chooser->detail, "Quorvel\nmarket://details?id=org.quorvel.game");
    // The share is made at frame 0 and answered by frame 3, when the chooser leaves the overlay
    // stack.
    stepTo(3);
    EXPECT_EQ(services.overlays().find("share"), nullptr);
    const auto lines = traced("share");
    // The opening is traced at frame 0, before any step. Values with a space or a line break are
    // quoted, such as the title "Share Via", and plain ones such as text/plain stand bare.
    EXPECT_EQ(lines[lines.size() - 2], "0 share chooser title=\"Share Via\" type=text/plain");
    // No choice was set in this test, so the target is the default one, Messages.
    EXPECT_EQ(lines.back(),
              "3 share sent target=Messages type=text/plain subject=\"Quorvel\\n\" "
              "body=market://details?id=org.quorvel.game");
}

// Both shares are made in frame 0 with the setting changed in between, so each must take the
// choice that was set when it started. A second share adds a chooser and doesn't replace the
// first.
TEST_F(ActivityBridgeTest, TwoSharesOpenTwoChoosersAndCancelOrABadChoiceSendsNothing) {
    services.settings().shareChoice = "cancel";
    share("a", "b");
    services.settings().shareChoice = "Pigeon";
    share("c", "d");
    EXPECT_EQ(services.overlays().items().size(), 2u);
    // Read before any step: the bad choice is reported as soon as the share starts. "cancel" is a
    // valid choice and adds no line, which leaves exactly one error.
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "error: ActivityBridge.startActivity: share choice 'Pigeon' is not a target; cancelled"});
    stepTo(3);
    const auto lines = traced("share");
    // The unknown target ends the same way as a plain cancel, at the same frame.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "3 share cancelled"), 2);
    EXPECT_TRUE(services.overlays().items().empty());
}

TEST_F(ActivityBridgeTest, UnknownNamesGiveAnErrorLineAndAHarmlessDefault) {
    const BridgeClass intentClass = bridge.findClass("android.content.Intent");
    const BridgeObject intent = bridge.newObject("android.content.Intent");
    // One bad call with the full error line it must write.
    struct Case {
        const char* name;
        // Kept as a function so that the call runs inside the loop, after the log has been
        // cleared. Run while the table is built, the errors of all rows would pile up before the
        // first check.
        std::function<bool()> call;  // true when the result is the harmless default
        const char* error;
    };
    // A default-made class handle is reported as 'null'. Wrong arguments can mean a wrong count,
    // as with putExtra given one value, or a wrong value: createChooser gets its two arguments,
    // but the first is a null object, hence "2 given".
    const std::vector<Case> cases{
        {"unknown class", [&] { return !bridge.findClass("android.net.Uri"); },
         "error: ActivityBridge.findClass: unknown class 'android.net.Uri'"},
        {"object of an unknown class", [&] { return !bridge.newObject("java.io.File"); },
         "error: ActivityBridge.newObject: cannot create an object of class 'java.io.File'"},
        {"unknown static string", [&] { return bridge.getStaticString(intentClass, "ACTION_VIEW").empty(); },
         "error: ActivityBridge.getStaticString: no string field 'ACTION_VIEW' on class 'android.content.Intent'"},
        {"static of a class not found", [&] { return bridge.getStaticString(BridgeClass{}, "ACTION_SEND").empty(); },
         "error: ActivityBridge.getStaticString: no string field 'ACTION_SEND' on class 'null'"},
        {"unknown static object", [&] { return !bridge.getStaticObject(intentClass, "currentActivity"); },
         "error: ActivityBridge.getStaticObject: no object field 'currentActivity' on class 'android.content.Intent'"},
        {"unknown method", [&] { return !bridge.call(intent, "setData", {std::string("x")}); },
         "error: ActivityBridge.call: unknown method 'android.content.Intent.setData'"},
        {"wrong arguments", [&] { return !bridge.call(intent, "putExtra", {std::string("only one")}); },
         "error: ActivityBridge.android.content.Intent.putExtra: wrong arguments (1 given)"},
        {"call on null", [&] { return !bridge.call(BridgeObject{}, "setType", {std::string("text/plain")}); },
         "error: ActivityBridge.call: 'setType' on a null object"},
        {"unknown static method", [&] { return !bridge.callStatic(intentClass, "parseUri", {}); },
         "error: ActivityBridge.callStatic: unknown static method 'android.content.Intent.parseUri'"},
        {"chooser of a null intent",
         [&] { return !bridge.callStatic(intentClass, "createChooser", {BridgeObject{}, std::string("t")}); },
         "error: ActivityBridge.android.content.Intent.createChooser: wrong arguments (2 given)"},
        {"start a plain intent",
         [&] {
             // These lookups must succeed without a log line, or the exact comparison of errors
             // would fail. The intent had no setAction call, so the message shows an empty action.
             const BridgeObject activity =
                 bridge.getStaticObject(bridge.findClass(ActivityBridge::kPlayerClass), "currentActivity");
             return !bridge.call(activity, "startActivity", {intent});
         },
         "error: ActivityBridge.startActivity: no activity handles action ''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tw.log().clear();
        EXPECT_TRUE(c.call());
        // Compares the whole list, so a second error line fails the row just as a missing one
        // does.
        EXPECT_EQ(errors(), std::vector<std::string>{c.error});
    }
    // None of the bad calls may have opened a chooser.
    EXPECT_TRUE(services.overlays().items().empty());
}

TEST_F(ActivityBridgeTest, IntentCallsActOnTheSameObject) {
    const BridgeClass intentClass = bridge.findClass("android.content.Intent");
    const BridgeObject intent = bridge.newObject("android.content.Intent");
    // setAction returns a handle with the same id as its target, so a chained call keeps working
    // on the one intent and not on a copy.
    EXPECT_EQ(bridge.call(intent, "setAction", {bridge.getStaticString(intentClass, "ACTION_SEND")}).id, intent.id);
    bridge.call(intent, "setType", {std::string("text/plain")});
    bridge.call(intent, "putExtra", {std::string("k"), std::string("v")});
    // Looks at the stored intent behind the handle, to prove that the calls changed it; fatal if
    // null, as it is read below.
    const auto* in = bridge.intent(intent);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->action, "android.intent.action.SEND");
    EXPECT_EQ(in->type, "text/plain");
    // at() throws on a missing key, which fails the test, where operator[] could add an empty
    // entry and hide the cause.
    EXPECT_EQ(in->extras.at("k"), "v");
}

}  // namespace
}  // namespace quorvel::test
