#include "platform/core/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/core/LargePages.h"

namespace quorvel {

void releaseFreedMemory() {
    releaseKeptLargeBlocks();
#if defined(__GLIBC__)
    // Every arena, and the free pages inside the heap, not only its top.
    malloc_trim(0);
#endif
}

}  // namespace quorvel
