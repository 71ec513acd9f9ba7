#pragma once
// The --dump-state JSON: frame, scene, time scale, scene settings and every
// object (tree order) with its components' registered fields.
#include "platform/core/FieldCodec.h"

namespace quorvel {

class World;

Json dumpState(World& world);

}  // namespace quorvel
