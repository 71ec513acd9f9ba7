#pragma once
// The controller's side of the parameters components write by name (TypeInfo::animWrites):
// every name a writer of this controller writes must be a parameter of its graph, of one of
// the kinds it is written as. Otherwise the writes are error lines and the character's
// animation never answers them.
namespace quorvel {

class AnimationController;
struct CheckContext;

void checkWrittenParameters(const AnimationController& controller, CheckContext& ctx);

}  // namespace quorvel
