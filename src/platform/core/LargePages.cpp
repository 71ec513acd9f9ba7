/*
 * Hands out zeroed blocks that start on a 2 MB boundary and span whole 2 MB pages, and takes them
 * back. With mmap, a block is cut out of a mapping one large page longer and then offered to
 * madvise; elsewhere it comes from aligned operator new and is cleared by hand. One atomic switch
 * decides whether the advice is asked for, and a replaceable table of three calls stands between
 * this code and the system.
 */
#include "platform/core/LargePages.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#define QUORVEL_HAVE_MMAP 1
#endif

namespace quorvel {
namespace {

std::atomic<int> enabledState{-1};  // -1: not read from the environment yet

#ifdef QUORVEL_HAVE_MMAP
void* systemMap(std::size_t bytes) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}
int systemAdvise(void* at, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    return ::madvise(at, bytes, MADV_HUGEPAGE);
#else
    (void)at;
    (void)bytes;
    return -1;
#endif
}
void systemUnmap(void* at, std::size_t bytes) { ::munmap(at, bytes); }
constexpr LargePageCalls kSystem{systemMap, systemAdvise, systemUnmap};
std::atomic<const LargePageCalls*> calls{&kSystem};
#endif

std::size_t roundUp(std::size_t bytes) { return (bytes + kLargePageBytes - 1) & ~(kLargePageBytes - 1); }

}  // namespace

bool largePagesEnabled() {
    int state = enabledState.load(std::memory_order_relaxed);
    if (state < 0) {
        const char* env = std::getenv("QUORVEL_LARGE_PAGES");
        // Just the exact text "0" turns the feature off; an unset variable or any other text
        // leaves it on.
        state = (env && std::strcmp(env, "0") == 0) ? 0 : 1;
        enabledState.store(state, std::memory_order_relaxed);
    }
    return state == 1;
}

void setLargePagesEnabled(bool on) { enabledState.store(on ? 1 : 0, std::memory_order_relaxed); }

#ifndef QUORVEL_HAVE_MMAP
// No mapping calls here: the heap, aligned the same, on ordinary pages.
void setLargePageCallsForTest(const LargePageCalls*) {}

LargeBlock allocateLarge(std::size_t bytes) {
    if (bytes == 0 || bytes > (std::size_t{1} << 46)) throw std::bad_alloc();
    const std::size_t size = roundUp(bytes);
    void* p = ::operator new(size, std::align_val_t(kLargePageBytes));
    std::memset(p, 0, size);
    return {p, size, false};
}

void releaseLarge(const LargeBlock& block) noexcept {
    if (block.data) ::operator delete(block.data, std::align_val_t(kLargePageBytes));
}
#else
void setLargePageCallsForTest(const LargePageCalls* replacement) { calls.store(replacement ? replacement : &kSystem); }

LargeBlock allocateLarge(std::size_t bytes) {
    // The cap also keeps roundUp and the extra page added below from overflowing.
    if (bytes == 0 || bytes > (std::size_t{1} << 46)) throw std::bad_alloc();
    const LargePageCalls& os = *calls.load();
    const std::size_t size = roundUp(bytes);
    // A mapping is only page-aligned: take one 2 MB page more and trim both ends.
    auto* raw = static_cast<std::byte*>(os.map(size + kLargePageBytes));
    if (!raw) throw std::bad_alloc();
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    // Bytes up to the next 2 MB boundary. A mapping 1 MB past a boundary gives a lead of 1 MB,
    // leaving 1 MB to trim behind the block; one already aligned gives 2 MB, which the outer mask
    // turns into 0, so the whole spare page goes from the end.
    const std::size_t lead = (kLargePageBytes - (address & (kLargePageBytes - 1))) & (kLargePageBytes - 1);
    if (lead) os.unmap(raw, lead);
    if (kLargePageBytes - lead) os.unmap(raw + lead + size, kLargePageBytes - lead);
    LargeBlock block{raw + lead, size, false};
    // A refused request is no failure: the block stays usable on ordinary pages.
    block.advised = largePagesEnabled() && os.advise(block.data, size) == 0;
    return block;
}

void releaseLarge(const LargeBlock& block) noexcept {
    if (block.data) calls.load()->unmap(block.data, block.bytes);
}
#endif

}  // namespace quorvel
