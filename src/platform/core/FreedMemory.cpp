#include "platform/core/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quorvel {

void releaseFreedMemory() {
#if defined(__GLIBC__)
    // Every arena, and the free pages inside the heap, not only its top.
    malloc_trim(0);
#endif
}

}  // namespace quorvel
