#pragma once
// Memory for components and routine frames, by size class, in slabs: objects of
// one class made one after the other lie side by side, so the frame's walk over
// them in creation order reads memory in sequence instead of jumping around the
// heap. Freed blocks are reused (newest first); slabs are kept for the run.
// Main thread only, like the world. Sanitizer builds use the plain heap, so
// use-after-free stays visible there.
#include <cstddef>

namespace quorvel::slab {

void* allocate(std::size_t bytes);
void release(void* p, std::size_t bytes) noexcept;
// Bytes of slabs this thread has taken from the heap so far (for the benchmarks).
std::size_t reservedBytes();

}  // namespace quorvel::slab
