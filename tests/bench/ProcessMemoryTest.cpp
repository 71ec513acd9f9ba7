// The soak's memory breakdown: smaps mappings sorted into kinds, malloc_info's totals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "ProcessMemory.h"

#include "support/Sanitizers.h"

using namespace quorvel;

namespace {

// A cut-down smaps: the program, the brk heap, a thread's arena (64 MiB aligned,
// with its reserve), a thread stack over its guard, a large malloc block, a named
// anonymous mapping, a file path with a space, the vdso and the main stack.
constexpr std::string_view kSmaps = R"(55d0c0800000-55d0c0900000 r-xp 00000000 08:01 1234                       /work/build/bench/soak
Size:               1024 kB
Rss:                 800 kB
Pss:                 800 kB
55d0c0a00000-55d0c0b00000 rw-p 00000000 00:00 0                          [heap]
Size:               1024 kB
Rss:                1000 kB
AnonHugePages:         0 kB
VmFlags: rd wr mr mw me ac sd
7f1c04000000-7f1c04400000 rw-p 00000000 00:00 0 
Size:               4096 kB
Rss:                 300 kB
7f1c04400000-7f1c08000000 ---p 00000000 00:00 0 
Size:              61440 kB
Rss:                   0 kB
7f1c10000000-7f1c10001000 ---p 00000000 00:00 0 
Size:                  4 kB
Rss:                   0 kB
7f1c10001000-7f1c10801000 rw-p 00000000 00:00 0 
Size:               8192 kB
Rss:                  40 kB
7f1c10801000-7f1c10a01000 rw-p 00000000 00:00 0 
Size:               2048 kB
Rss:                2048 kB
7f1c10a01000-7f1c10a02000 rw-p 00000000 00:00 0                          [anon: scratch]
Size:                  4 kB
Rss:                   4 kB
7f1c20000000-7f1c20010000 r--p 00000000 08:01 99                         /work/assets/My Level.bin
Size:                 64 kB
Rss:                  64 kB
7ffd1d9f0000-7ffd1da12000 rw-p 00000000 00:00 0                          [stack]
Size:                136 kB
Rss:                  20 kB
7ffd1dbf0000-7ffd1dbf2000 r-xp 00000000 00:00 0                          [vdso]
Size:                  8 kB
Rss:                   8 kB
)";

TEST(ProcessMemory, SmapsMappingsAreSortedIntoKinds) {
    const ResidentByKind r = parseSmaps(kSmaps);
    EXPECT_EQ(r.fileKb, 800 + 64);
    EXPECT_EQ(r.heapKb, 1000);
    EXPECT_EQ(r.arenaKb, 300);
    EXPECT_EQ(r.arenas, 1);
    EXPECT_EQ(r.stackKb, 40 + 20);
    EXPECT_EQ(r.stacks, 1);
    EXPECT_EQ(r.anonKb, 2048 + 4);  // the block over the stack has no guard of its own
    EXPECT_EQ(r.otherKb, 8);
    EXPECT_EQ(r.totalKb(), 800 + 1000 + 300 + 40 + 2048 + 4 + 64 + 20 + 8);
}

TEST(ProcessMemory, EmptyOrCutSmapsGivesWhatIsThere) {
    EXPECT_EQ(parseSmaps("").totalKb(), 0);
    // Cut after a header: the mapping counts with no resident pages.
    const ResidentByKind cut = parseSmaps("55d0c0a00000-55d0c0b00000 rw-p 00000000 00:00 0    [heap]\nSize: 4 kB\n");
    EXPECT_EQ(cut.totalKb(), 0);
    // Field lines before any header are ignored; so is a line that only looks like one.
    EXPECT_EQ(parseSmaps("Rss: 100 kB\nAnonymous: 4 kB\nabc-xyz rw-p 0 0 0\nRss: 7 kB\n").totalKb(), 0);
}

// Two arenas; the totals after the last </heap> are the ones read.
constexpr std::string_view kMallocInfo = R"(<malloc version="1">
<heap nr="0">
<sizes>
</sizes>
<total type="fast" count="1" size="32"/>
<total type="rest" count="2" size="4096"/>
<system type="current" size="135168"/>
<system type="max" size="135168"/>
<aspace type="total" size="135168"/>
</heap>
<heap nr="1">
<sizes>
</sizes>
<total type="fast" count="0" size="0"/>
<total type="rest" count="1" size="100000"/>
<system type="current" size="200704"/>
</heap>
<total type="fast" count="1" size="2048"/>
<total type="rest" count="3" size="102400"/>
<total type="mmap" count="2" size="1048576"/>
<system type="current" size="335872"/>
<system type="max" size="335872"/>
<aspace type="total" size="335872"/>
<aspace type="mprotect" size="335872"/>
</malloc>
)";

TEST(ProcessMemory, MallocInfoTotalsCoverEveryArena) {
    const MallocTotals m = parseMallocInfo(kMallocInfo);
    EXPECT_EQ(m.arenas, 2);
    EXPECT_EQ(m.systemKb, 328);
    EXPECT_EQ(m.freeKb, 2 + 100);
    EXPECT_EQ(m.mmappedKb, 1024);
    EXPECT_EQ(m.inUseKb(), 328 - 102 + 1024);
    EXPECT_EQ(parseMallocInfo("").inUseKb(), 0);
}

// This process: a thread that allocates gets an arena both readers see.
TEST(ProcessMemory, ThisProcessShowsAThreadsArena) {
#ifdef QUORVEL_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator has no glibc arenas";
#endif
    std::unique_ptr<char[]> kept;
    std::thread([&] {
        kept.reset(new char[100000]);
        for (int i = 0; i < 100000; i += 4096) kept[i] = 1;
    }).join();
    const MallocTotals m = readMallocTotals();
    EXPECT_GE(m.arenas, 2);
    EXPECT_GE(m.inUseKb(), 97);
    const ResidentByKind r = readResidentByKind();
    EXPECT_GE(r.arenas, 1);
    EXPECT_GE(r.arenaKb, 97);
    EXPECT_GT(r.fileKb, 0);
}

}  // namespace
