/*
 * Hides the content when enabled, adds up unscaled frame time and switches the content on once the
 * delay is reached. Enabling it again restarts the wait.
 */
#include "platform/ui/DelayedReveal.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(DelayedReveal)

void DelayedReveal::describe(TypeBuilder<DelayedReveal>& type) {
    type.field("content", &DelayedReveal::content)
        .field("delay", &DelayedReveal::delay)
        .state("revealed", [](const DelayedReveal& r) { return r.revealed_; })
        .check([](const DelayedReveal& r, CheckContext& ctx) {
            // The negated comparison also rejects NaN.
            if (!(r.delay >= 0)) ctx.error("delay must be >= 0, got " + std::to_string(r.delay));
            if (!r.content) ctx.error("content is not set");
        });
}

void DelayedReveal::onEnable() {
    waited_ = 0;
    // Without a delay the content is shown right here, with no hidden frame first.
    revealed_ = delay <= 0;
    if (SceneObject* c = content.get()) c->setActive(revealed_);
}

void DelayedReveal::onFrame() {
    // After the reveal nothing more is done, so content that other code switches off later stays
    // off.
    if (revealed_) return;
    waited_ += time().unscaledDelta;
    if (waited_ < delay) return;
    revealed_ = true;
    if (SceneObject* c = content.get()) c->setActive(true);
}

}  // namespace quorvel
