#include "platform/core/DocumentArena.h"

#include <cstdint>
#include <cstdlib>

namespace quorvel {
namespace {

thread_local DocumentArena* current = nullptr;

// The word before each block: where it came from.
constexpr std::uint64_t kFromHeap = 0x4845415048454150ull;
constexpr std::uint64_t kFromArena = 0x4152454e4152454eull;
constexpr std::size_t kTag = sizeof(std::uint64_t);
constexpr std::size_t kMaxChunk = 4u << 20;

std::size_t roundUp(std::size_t bytes) { return (bytes + kTag - 1) & ~(kTag - 1); }

}  // namespace

DocumentArena::~DocumentArena() {
    for (std::byte* c : chunks_) ::operator delete(c);
}

DocumentArena::Use::Use(DocumentArena& arena) : previous_(current) { current = &arena; }
DocumentArena::Use::~Use() { current = previous_; }

void* DocumentArena::take(std::size_t bytes) {
    const std::size_t need = kTag + roundUp(bytes);
    if (static_cast<std::size_t>(end_ - next_) < need) {
        // A block bigger than a quarter chunk (a long array's storage) gets a chunk of its
        // own, so the chunk being filled keeps its room for the nodes after it.
        if (need > chunkBytes_ / 4) {
            auto* own = static_cast<std::byte*>(::operator new(need));
            chunks_.push_back(own);
            reserved_ += need;
            *reinterpret_cast<std::uint64_t*>(own) = kFromArena;
            return own + kTag;
        }
        auto* chunk = static_cast<std::byte*>(::operator new(chunkBytes_));
        chunks_.push_back(chunk);
        reserved_ += chunkBytes_;
        next_ = chunk;
        end_ = chunk + chunkBytes_;
        if (chunkBytes_ < kMaxChunk) chunkBytes_ *= 2;
    }
    std::byte* block = next_;
    next_ += need;
    *reinterpret_cast<std::uint64_t*>(block) = kFromArena;
    return block + kTag;
}

void* DocumentArena::allocate(std::size_t bytes) {
    if (current) return current->take(bytes);
    auto* block = static_cast<std::byte*>(::operator new(kTag + bytes));
    *reinterpret_cast<std::uint64_t*>(block) = kFromHeap;
    return block + kTag;
}

void DocumentArena::release(void* p) noexcept {
    if (!p) return;
    auto* block = static_cast<std::byte*>(p) - kTag;
    const std::uint64_t tag = *reinterpret_cast<const std::uint64_t*>(block);
    if (tag == kFromHeap) {
        ::operator delete(block);
        return;
    }
    // Anything else is memory corruption: stop rather than free a stray pointer.
    if (tag != kFromArena) std::abort();
}

}  // namespace quorvel
