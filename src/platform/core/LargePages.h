#pragma once
// Memory for pools that grow big (a 100,000-object scene's document, id table and
// component slabs): 2 MB-aligned and asked to be backed by 2 MB pages, so one TLB
// entry covers what would take 512 small pages and a scattered first read is not
// also a page-table walk. Small worlds never come here: callers ask only once a pool
// is large. Where the system cannot give such pages (no madvise, the call refused,
// the feature off) the memory is the same size and alignment on ordinary pages.
//
// Off with QUORVEL_LARGE_PAGES=0 in the environment, or setLargePagesEnabled(false);
// callers then keep to the plain heap.
#include <cstddef>

namespace quorvel {

inline constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

// A block from the system, rounded up to whole 2 MB pages.
struct LargeBlock {
    void* data = nullptr;
    std::size_t bytes = 0;  // what was mapped (a multiple of kLargePageBytes)
    bool advised = false;   // the system took the request for 2 MB pages
};

bool largePagesEnabled();
void setLargePagesEnabled(bool on);

// At least `bytes`, zeroed, 2 MB-aligned; throws std::bad_alloc when the system has none.
LargeBlock allocateLarge(std::size_t bytes);
void releaseLarge(const LargeBlock& block) noexcept;

// Tests replace the system's calls to reach the fallbacks; null restores them.
struct LargePageCalls {
    void* (*map)(std::size_t bytes);             // null when refused
    int (*advise)(void* at, std::size_t bytes);  // 0 when taken
    void (*unmap)(void* at, std::size_t bytes);
};
void setLargePageCallsForTest(const LargePageCalls* calls);

}  // namespace quorvel
