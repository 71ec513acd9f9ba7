// Freed heap pages go back to the system: blocks kept here and there stop the
// heap's top from shrinking, so only a release inside the heap lowers the
// resident size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/FreedMemory.h"

#include "support/Sanitizers.h"

namespace {

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

TEST(FreedMemory, ReleasingGivesBackFreedPagesInsideTheHeap) {
#if defined(QUORVEL_OWN_ALLOCATOR) || !defined(__GLIBC__)
    GTEST_SKIP() << "only glibc's allocator keeps freed pages this way";
#endif
    // 16 MB in 2 KB blocks (well under the size malloc maps on its own), every page written.
    constexpr std::size_t kBlocks = 8192, kBytes = 2048;
    std::vector<char*> blocks(kBlocks);
    for (char*& b : blocks) {
        b = static_cast<char*>(std::malloc(kBytes));
        ASSERT_NE(b, nullptr);
        std::memset(b, 1, kBytes);
    }
    // Keep one block in 64: the free runs between them are 126 KB, so no trim of the top can reach them.
    for (std::size_t i = 0; i < kBlocks; ++i)
        if (i % 64 != 63) std::free(blocks[i]), blocks[i] = nullptr;
    const long before = residentKb();
    quorvel::releaseFreedMemory();
    const long after = residentKb();
    ASSERT_GT(before, 0);
    EXPECT_LT(after, before - 8 * 1024) << "resident " << before << " KB before, " << after << " KB after";
    for (char* b : blocks) std::free(b);
}

}  // namespace
