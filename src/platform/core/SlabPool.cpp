#include "platform/core/SlabPool.h"

#include <array>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_PLAIN_HEAP 1
#endif
#endif

namespace quorvel::slab {
#ifndef QUORVEL_PLAIN_HEAP
namespace {

constexpr std::size_t kGrain = 16;           // size classes of 16 bytes
constexpr std::size_t kLargest = 1024;       // bigger blocks go to the heap
constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
};

// Per thread, so no lock is taken; a block freed on another thread joins that thread's
// free list, which is fine since slabs are never given back. Nothing is freed at exit:
// objects in static storage may still give their blocks back after this would be gone.
struct Pools {
    std::array<SizeClass, kLargest / kGrain> classes{};
    std::size_t reserved = 0;
};

Pools& pools() {
    thread_local Pools* p = new Pools;
    return *p;
}

}  // namespace
#endif

void* allocate(std::size_t bytes) {
#ifdef QUORVEL_PLAIN_HEAP
    return ::operator new(bytes);
#else
    if (bytes == 0 || bytes > kLargest) return ::operator new(bytes);
    Pools& p = pools();
    SizeClass& c = p.classes[(bytes - 1) / kGrain];
    if (FreeBlock* b = c.free) {
        c.free = b->next;
        return b;
    }
    const std::size_t block = ((bytes + kGrain - 1) / kGrain) * kGrain;
    if (c.cursor == nullptr || c.cursor + block > c.end) {
        auto* slab = static_cast<char*>(::operator new(kSlabBytes, std::align_val_t(64)));
        c.cursor = slab;
        c.end = slab + kSlabBytes;
        p.reserved += kSlabBytes;
    }
    void* out = c.cursor;
    c.cursor += block;
    return out;
#endif
}

void release(void* ptr, std::size_t bytes) noexcept {
    if (!ptr) return;
#ifdef QUORVEL_PLAIN_HEAP
    ::operator delete(ptr);
    (void)bytes;
#else
    if (bytes == 0 || bytes > kLargest) return ::operator delete(ptr);
    SizeClass& c = pools().classes[(bytes - 1) / kGrain];
    auto* b = static_cast<FreeBlock*>(ptr);
    b->next = c.free;
    c.free = b;
#endif
}

std::size_t reservedBytes() {
#ifdef QUORVEL_PLAIN_HEAP
    return 0;
#else
    return pools().reserved;
#endif
}

}  // namespace quorvel::slab
