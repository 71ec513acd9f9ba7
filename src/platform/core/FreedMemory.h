#pragma once
// Gives the pages of freed heap memory back to the system. The allocator keeps
// what the program freed for reuse, so the peak of a scene load (the parsed
// document, the old and the new scene's objects at once) would stay resident
// for the rest of the run. The scene loader calls this after a scene change,
// once the old scene and the new one's build data are gone.
namespace quorvel {

void releaseFreedMemory();

}  // namespace quorvel
