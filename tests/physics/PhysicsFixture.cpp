/*
 * Registers ContactRecorder as a component and describes no fields.
 */
#include "physics/PhysicsFixture.h"

namespace quorvel::test {
QUORVEL_REGISTER_COMPONENT(ContactRecorder)
void ContactRecorder::describe(TypeBuilder<ContactRecorder>&) {}
}  // namespace quorvel::test
