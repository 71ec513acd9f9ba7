/*
 * Registers the trigger counter, whose description lists no fields.
 */
#include "components/TriggerCounter.h"

namespace quorvel::workloads {

QUORVEL_REGISTER_COMPONENT(TriggerCounter)

void TriggerCounter::describe(TypeBuilder<TriggerCounter>&) {}

}  // namespace quorvel::workloads
