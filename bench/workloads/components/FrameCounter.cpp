/*
 * Registers the frame counter and describes its per-copy count as a field.
 */
#include "components/FrameCounter.h"

namespace quorvel::workloads {

QUORVEL_REGISTER_COMPONENT(FrameCounter)

void FrameCounter::describe(TypeBuilder<FrameCounter>& type) { type.field("frames", &FrameCounter::frames); }

}  // namespace quorvel::workloads
