/*
 * Implements the helpers that menu components call for click sounds, ad access, store pages and
 * level numbers. Callers pass their own name as who, so that an error line shows which menu raised
 * it.
 */
#include "menus/MenuHelpers.h"

#include "ads/CallingAds.h"
#include "platform/core/Log.h"
#include "platform/services/Services.h"
#include "platform/services/UrlOpener.h"

namespace quorvel {

void playClick(Component& self, const AssetRef<AudioClip>& clip, std::string_view who) {
    if (AudioSource* source = self.getComponent<AudioSource>())
        playOnce(*source, clip);
    else
        logError(who, ": no AudioSource on ", self.object().name());
}

CallingAds* menuAds(std::string_view who) { return CallingAds::instance.require(who, "CallingAds.instance"); }

void openStorePage(World& world, StorePage page) {
    Services& services = Services::of(world);
    const ServiceConfig& c = services.config();
    services.urls().open(page == StorePage::Game    ? c.gameStorePage
                         : page == StorePage::Maker ? c.makerStorePage
                                                    : c.siblingStorePage);
}

std::optional<int> parseLevelNumber(std::string_view text, int count) {
    // Ten digits are enough for any int, and the cap keeps the sum below far from overflowing a
    // long long.
    if (text.empty() || text.size() > 10) return std::nullopt;
    long long value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    // Leading zeros pass, so "007" with a count of 10 gives 7, while "0" and "11" give nothing. A
    // count of 0 rejects every number.
    if (value < 1 || value > count) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace quorvel
