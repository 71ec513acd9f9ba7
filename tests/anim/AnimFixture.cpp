/*
 * Registers both sinks by type; Step and Arg become operations that clip events can call by name.
 */
#include "anim/AnimFixture.h"

namespace quorvel::test {

void EventSink::describe(TypeBuilder<EventSink>& t) { t.op("Step", &EventSink::Step).op("Arg", &EventSink::Arg); }
QUORVEL_REGISTER_COMPONENT(EventSink)

void MoverSink::describe(TypeBuilder<MoverSink>&) {}
QUORVEL_REGISTER_COMPONENT(MoverSink)

}  // namespace quorvel::test
