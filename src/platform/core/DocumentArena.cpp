#include "platform/core/DocumentArena.h"

#include <cassert>

namespace quorvel {
namespace {

thread_local DocumentArena* current = nullptr;

// Arena blocks are whole multiples of this, each starting kArenaBit past a multiple of it.
constexpr std::size_t kStep = 2 * DocumentArena::kArenaBit;
constexpr std::size_t kMaxChunk = 4u << 20;

std::size_t roundUp(std::size_t bytes) { return bytes == 0 ? kStep : (bytes + kStep - 1) & ~(kStep - 1); }

}  // namespace

DocumentArena::~DocumentArena() {
    for (std::byte* c : chunks_) ::operator delete(c);
}

DocumentArena::Use::Use(DocumentArena& arena) : previous_(current) { current = &arena; }
DocumentArena::Use::~Use() { current = previous_; }

void* DocumentArena::take(std::size_t bytes) {
    const std::size_t need = roundUp(bytes);
    if (static_cast<std::size_t>(end_ - next_) < need) {
        // A block bigger than a quarter chunk (a long array's storage) gets a chunk of its
        // own, so the chunk being filled keeps its room for the nodes after it.
        if (need > chunkBytes_ / 4) {
            auto* own = static_cast<std::byte*>(::operator new(need + kArenaBit));
            chunks_.push_back(own);
            reserved_ += need + kArenaBit;
            return own + kArenaBit;
        }
        auto* chunk = static_cast<std::byte*>(::operator new(chunkBytes_));
        chunks_.push_back(chunk);
        reserved_ += chunkBytes_;
        next_ = chunk + kArenaBit;
        end_ = chunk + chunkBytes_;
        if (chunkBytes_ < kMaxChunk) chunkBytes_ *= 2;
    }
    std::byte* block = next_;
    next_ += need;
    return block;
}

void* DocumentArena::allocate(std::size_t bytes) {
    if (current) return current->take(bytes);
    void* block = ::operator new(bytes);
    assert((reinterpret_cast<std::uintptr_t>(block) & kArenaBit) == 0);
    return block;
}

}  // namespace quorvel
