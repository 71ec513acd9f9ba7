/*
 * Keeps at most one active listener in the shared current_: the first to be enabled claims it, and
 * a later one only logs a warning.
 */
#include "platform/media/AudioListener.h"

#include "platform/core/ComponentLog.h"

namespace quorvel {

QUORVEL_REGISTER_COMPONENT(AudioListener)

void AudioListener::describe(TypeBuilder<AudioListener>& type) {
    type.field("volume", &AudioListener::volume).field("paused", &AudioListener::paused);
}

void AudioListener::onEnable() {
    if (current_ && current_.get() != this) {
        logWarning(object().path(), " AudioListener: another listener is active on '",
                   current_->object().path(), "'; this one is ignored");
        return;
    }
    current_ = this;
}

void AudioListener::onDisable() {
    // Disabling an ignored listener must leave the active one in place. When the active one goes,
    // no other takes over until its own onEnable runs.
    if (current_.get() == this) current_.reset();
}

}  // namespace quorvel
