// Big pools' memory: 2 MB-aligned whatever the system hands out, usable when the
// system refuses the 2 MB-page advice, and the heap again when large pages are off.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/core/LargeArray.h"
#include "platform/core/LargePages.h"
#include "platform/core/SlabPool.h"

namespace quorvel {
namespace {

bool aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % kLargePageBytes == 0; }

// The system's calls, recorded; the map lands one small page past a fresh mapping, so
// it is never 2 MB-aligned by luck and the trimming has to happen.
struct FakeSystem {
    // Makes map() return null, which is how allocateLarge() is shown a system with no memory left.
    static inline bool refuseMap = false;
    static inline int adviceResult = 0;
    static inline int advised = 0;
    // Address and size of each range given back, in call order. Trims and releases both land here,
    // so a test clears it between the two to tell them apart.
    static inline std::vector<std::pair<std::uintptr_t, std::size_t>> unmapped;
    // Start and size of the latest mapping as the caller sees it, without the small page dropped
    // in front.
    static inline std::uintptr_t mappedAt = 0;
    static inline std::size_t mappedBytes = 0;

    static void* map(std::size_t bytes) {
        if (refuseMap) return nullptr;
        // The extra 4096 bytes make up for the page unmapped below, so the caller still gets the
        // full count it asked for.
        void* p = ::mmap(nullptr, bytes + 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        ::munmap(p, 4096);
        mappedAt = reinterpret_cast<std::uintptr_t>(p) + 4096;
        mappedBytes = bytes;
        return reinterpret_cast<void*>(mappedAt);
    }
    // Only counts and answers; the kernel is not asked, so the outcome does not depend on how the
    // machine is set up.
    static int advise(void*, std::size_t) {
        ++advised;
        return adviceResult;
    }
    // Really unmaps after recording, so a write to a range trimmed by mistake would crash the
    // test.
    static void unmap(void* at, std::size_t bytes) {
        unmapped.emplace_back(reinterpret_cast<std::uintptr_t>(at), bytes);
        ::munmap(at, bytes);
    }
    static constexpr LargePageCalls calls{map, advise, unmap};
};

class LargePagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The switch is process-wide state, so the value found here is put back in TearDown() for
        // the tests that follow.
        was_ = largePagesEnabled();
        FakeSystem::refuseMap = false;
        FakeSystem::advised = 0;
        FakeSystem::unmapped.clear();
        setLargePageCallsForTest(&FakeSystem::calls);
    }
    void TearDown() override {
        setLargePageCallsForTest(nullptr);
        setLargePagesEnabled(was_);
    }
    bool was_ = true;
};

TEST_F(LargePagesTest, BlocksAreAlignedWholePagesWhateverTheAdvice) {
    struct Case {
        const char* name;
        bool enabled;
        int adviceResult;
        // What the block must report about itself; adviceCalls is how often the system must have
        // been asked. The refused row needs both, since it asks once and still reports false.
        bool advised;
        int adviceCalls;
    };
    const Case cases[] = {
        {"advice taken", true, 0, true, 1},
        {"advice refused", true, -1, false, 1},
        {"large pages off", false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLargePagesEnabled(c.enabled);
        FakeSystem::adviceResult = c.adviceResult;
        FakeSystem::advised = 0;
        FakeSystem::unmapped.clear();

        // 3 MB is not a whole number of 2 MB pages, so the block must come back as two of them, 4
        // MB.
        const LargeBlock block = allocateLarge(3 * 1024 * 1024);
        ASSERT_NE(block.data, nullptr);
        EXPECT_TRUE(aligned(block.data));
        EXPECT_EQ(block.bytes, 2 * kLargePageBytes);
        EXPECT_EQ(block.advised, c.advised);
        EXPECT_EQ(FakeSystem::advised, c.adviceCalls);
        // What was mapped beyond the block went back, and nothing of the block did.
        const auto start = reinterpret_cast<std::uintptr_t>(block.data);
        std::size_t trimmed = 0;
        for (const auto& [at, bytes] : FakeSystem::unmapped) {
            // Ranges are half open, so a trimmed piece may end exactly where the block starts or
            // start exactly where it ends.
            EXPECT_TRUE(at + bytes <= start || at >= start + block.bytes);
            EXPECT_GE(at, FakeSystem::mappedAt);
            EXPECT_LE(at + bytes, FakeSystem::mappedAt + FakeSystem::mappedBytes);
            trimmed += bytes;
        }
        // Block and trimmed pieces together must make up the whole mapping; a smaller sum would
        // mean address space left behind.
        EXPECT_EQ(trimmed, FakeSystem::mappedBytes - block.bytes);
        // Zeroed and writable from end to end.
        auto* bytes = static_cast<unsigned char*>(block.data);
        EXPECT_EQ(bytes[0], 0);
        EXPECT_EQ(bytes[block.bytes - 1], 0);
        std::memset(block.data, 0x5a, block.bytes);

        FakeSystem::unmapped.clear();
        releaseLarge(block);
        // One call must cover the rounded 4 MB, not the 3 MB that were asked for.
        ASSERT_EQ(FakeSystem::unmapped.size(), 1u);
        EXPECT_EQ(FakeSystem::unmapped[0].first, start);
        EXPECT_EQ(FakeSystem::unmapped[0].second, block.bytes);
    }
}

TEST_F(LargePagesTest, NoMemoryFromTheSystemIsAnAllocationFailure) {
    FakeSystem::refuseMap = true;
    EXPECT_THROW(allocateLarge(kLargePageBytes), std::bad_alloc);
    FakeSystem::refuseMap = false;
    // The system would hand out memory again by now, so this failure comes from the zero size
    // alone.
    EXPECT_THROW(allocateLarge(0), std::bad_alloc);
}

TEST_F(LargePagesTest, ArraysGoOnLargePagesOnlyWhenBigAndOn) {
    struct Slot {
        std::uint32_t a, b;
    };
    // A Slot is 8 bytes, so 2 MB holds 262144 of them, and the row just under has 262143, or
    // 2097144 bytes.
    constexpr std::size_t kBig = kLargePageBytes / sizeof(Slot);
    struct Case {
        const char* name;
        bool enabled;
        std::size_t length;
        bool large;
    };
    const Case cases[] = {
        {"small", true, 1000, false},
        {"just under 2 MB", true, kBig - 1, false},
        {"2 MB", true, kBig, true},
        {"2 MB, large pages off", false, kBig, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLargePagesEnabled(c.enabled);
        LargeArray<Slot> array;
        array.assign(c.length, Slot{7, 9});
        EXPECT_EQ(array.onLargePages(), c.large);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(array.data()) % 64, 0u);
        ASSERT_EQ(array.size(), c.length);
        // The last slot changes before the copy and the first one after it, so the copy must show
        // {1, 2} at the end but still {7, 9} at the front.
        array[c.length - 1] = Slot{1, 2};
        LargeArray<Slot> copy = array;
        array[0] = Slot{3, 4};
        EXPECT_EQ(copy[0].a, 7u);
        EXPECT_EQ(copy[c.length - 1].b, 2u);
        EXPECT_EQ(copy[c.length / 2].b, 9u);
        // Growing onto (or off) large pages keeps nothing stale.
        array.assign(c.length * 2, Slot{5, 6});
        // Doubling takes the row just under 2 MB to 4194288 bytes, across the threshold, while
        // 1000 slots stay small.
        EXPECT_EQ(array[c.length * 2 - 1].a, 5u);
        EXPECT_EQ(array[0].b, 6u);
    }
}

// A size class that outgrows its small slabs moves to 2 MB slabs; no block may overlap
// another across that step.
TEST_F(LargePagesTest, SlabBlocksStayApartPastTheSmallSlabs) {
    setLargePageCallsForTest(nullptr);
    setLargePagesEnabled(true);
    constexpr std::size_t kBytes = 1000, kBlocks = 5000;  // about 5 MB in one class
    std::vector<std::uint32_t*> blocks;
    for (std::size_t i = 0; i < kBlocks; ++i) {
        auto* b = static_cast<std::uint32_t*>(slab::allocate(kBytes));
        // All 250 words carry the block's own index. Checking waits until every block is written,
        // so a later block that runs into an earlier one leaves a foreign index there.
        for (std::size_t w = 0; w < kBytes / 4; ++w) b[w] = static_cast<std::uint32_t>(i);
        blocks.push_back(b);
    }
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < kBlocks; ++i)
        for (std::size_t w = 0; w < kBytes / 4; ++w) wrong += blocks[i][w] != i;
    EXPECT_EQ(wrong, 0u);
    for (auto* b : blocks) slab::release(b, kBytes);
}

}  // namespace
}  // namespace quorvel
