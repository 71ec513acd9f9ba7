/*
 * Gives Probe its routine and registers its fields and operations, so tests can reach them by
 * name.
 */
#include "core/Probe.h"

namespace quorvel::test {

Routine Probe::Steps() {
    if (journal) journal->add(object().name() + ".step1");
    // The code above runs as soon as the routine starts; the rest waits for later frames.
    co_await nextFrame();
    if (journal) journal->add(object().name() + ".step2");
    co_await seconds(0.5);
    if (journal) journal->add(object().name() + ".step3");
}

void Probe::describe(TypeBuilder<Probe>& t) {
    t.field("label", &Probe::label);
    t.field("value", &Probe::value);
    t.op("Ping", &Probe::Ping);
    t.op("SetValue", &Probe::SetValue);
    t.op("Steps", &Probe::Steps);
}

QUORVEL_REGISTER_COMPONENT(Probe)

}  // namespace quorvel::test
