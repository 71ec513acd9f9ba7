#pragma once
// Memory for the nodes of big JSON documents (scene files). While a DocumentArena::Use
// is alive, every JSON node this thread makes comes from that arena, one after the
// other: a document parsed so lies in parse order (the scene build walks it in that
// order and reads memory in sequence), and dropping it frees a few chunks instead of a
// million small blocks. Outside a Use, nodes come from the heap as usual.
//
// A block's address says where it came from, so a node freed anywhere (another thread,
// after an edit of the document) goes back the right way: the heap's blocks are 16-byte
// aligned, the arena hands out blocks 8 bytes past that, so heap blocks go to the heap and
// arena blocks nowhere until the arena itself goes. Heap blocks are the heap's own, with no
// word added: a tag before each block shifted every node and spread the nodes of documents
// built in memory over more cache lines. The arena must outlive every node taken from it:
// keep it beside the document (see parseJsonDocument).
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace quorvel {

class DocumentArena {
public:
    DocumentArena() = default;
    ~DocumentArena();
    DocumentArena(const DocumentArena&) = delete;
    DocumentArena& operator=(const DocumentArena&) = delete;

    // Routes this thread's JSON allocations to `arena` until it ends; nests.
    class Use {
    public:
        explicit Use(DocumentArena& arena);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        DocumentArena* previous_;
    };

    // Bytes reserved from the system (chunks), for tests and benchmarks.
    std::size_t reservedBytes() const { return reserved_; }

    // The allocator's two ends: from the thread's current arena, or the heap.
    static void* allocate(std::size_t bytes);
    static void release(void* block) noexcept {
        if ((reinterpret_cast<std::uintptr_t>(block) & kArenaBit) == 0) ::operator delete(block);
    }
    static constexpr std::uintptr_t kArenaBit = 8;
    static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 2 * kArenaBit, "heap blocks must be 16-byte aligned");

private:
    void* take(std::size_t bytes);

    std::vector<std::byte*> chunks_;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
    std::size_t chunkBytes_ = 64 * 1024;
    std::size_t reserved_ = 0;
};

// A stateless allocator for the JSON type (its nodes are made with a default-constructed
// allocator), deferring to the thread's current arena.
template <class T>
struct DocumentAllocator {
    using value_type = T;
    DocumentAllocator() = default;
    template <class U>
    DocumentAllocator(const DocumentAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= alignof(std::max_align_t) / 2, "blocks are 8-byte aligned");
        if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(DocumentArena::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { DocumentArena::release(p); }
    template <class U>
    bool operator==(const DocumentAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace quorvel
