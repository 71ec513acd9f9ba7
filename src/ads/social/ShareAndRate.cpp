/*
 * Opens store pages and shares text through Android's intent system. The store buttons hand a
 * configured address straight to the URL opener, whereas sharing runs as a routine that builds a
 * send intent step by step over the activity bridge. The shared body is settled in onCreate, so
 * that must come before a share.
 */
#include "ads/social/ShareAndRate.h"

#include "platform/core/World.h"
#include "platform/services/ActivityBridge.h"
#include "platform/services/Services.h"
#include "platform/services/UrlOpener.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(ShareAndRate)

void ShareAndRate::describe(TypeBuilder<ShareAndRate>& t) {
    using C = ShareAndRate;
    t.state("subject", [](const C& c) { return Json(c.subject); });
    t.state("body", [](const C& c) { return Json(c.body); });
    t.op("OnAndroidTextSharingClick", &C::OnAndroidTextSharingClick)
        .op("OniOSTextSharingClick", &C::OniOSTextSharingClick)
        .op("RateUs", &C::RateUs)
        .op("InHouseAd", &C::InHouseAd);
    t.check([](const C& c, CheckContext& ctx) {
        // The store addresses must be ones the link rule opens.
        Services& s = Services::of(c.world());
        // Covers all four configured pages, although the buttons here open only the first two.
        for (const std::string* url : {&s.config().gameStorePage, &s.config().siblingStorePage,
                                       &s.config().siblingStorePageTwo, &s.config().makerStorePage})
            if (!s.urls().check(*url).accepted) ctx.error("configured store address is refused by the link rule: " + *url);
    });
}

void ShareAndRate::onCreate() {
    // Fills only an empty body, so text already present is kept.
    if (body.empty()) body = Services::of(world()).config().gameStorePage;
}

void ShareAndRate::OnAndroidTextSharingClick() { startRoutine(ShareAndroidText(), "ShareAndroidText"); }

void ShareAndRate::OniOSTextSharingClick() {}

void ShareAndRate::RateUs() {
    Services& s = Services::of(world());
    s.urls().open(s.config().gameStorePage);
}

void ShareAndRate::InHouseAd() {
    Services& s = Services::of(world());
    s.urls().open(s.config().siblingStorePage);
}

// The subject and body are read after the wait for the end of the frame, not at the moment of the
// click.
Routine ShareAndRate::ShareAndroidText() {
    co_await endOfFrame();
    ActivityBridge& bridge = Services::of(world()).bridge();
    const BridgeClass intentClass = bridge.findClass(ActivityBridge::kIntentClass);
    const BridgeObject intent = bridge.newObject(ActivityBridge::kIntentClass);
    // The action and the extra keys are read from the intent class's own constants, so their
    // values are not repeated here.
    bridge.call(intent, "setAction", {bridge.getStaticString(intentClass, "ACTION_SEND")});
    bridge.call(intent, "setType", {std::string("text/plain")});
    bridge.call(intent, "putExtra", {bridge.getStaticString(intentClass, "EXTRA_SUBJECT"), subject});
    bridge.call(intent, "putExtra", {bridge.getStaticString(intentClass, "EXTRA_TEXT"), body});
    const BridgeObject activity = bridge.getStaticObject(bridge.findClass(ActivityBridge::kPlayerClass), "currentActivity");
    // Wraps the intent once its type and extras are set; starting this wrapper is what brings up
    // the list of apps.
    const BridgeObject chooser = bridge.callStatic(intentClass, "createChooser", {intent, std::string("Share Via")});
    bridge.call(activity, "startActivity", {chooser});
}

}  // namespace quorvel
