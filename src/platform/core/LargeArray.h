#pragma once
// A fixed-length array of plain values that goes on 2 MB pages once it is 2 MB or
// more (see LargePages.h): for tables read at random, such as a big scene's id
// index, where each probe would otherwise also miss the TLB. Shorter arrays, and
// every array while large pages are off, come from the heap.
#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/core/LargePages.h"

namespace quorvel {

template <class T>
class LargeArray {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= 64, "plain values only");

public:
    LargeArray() = default;
    ~LargeArray() { free(); }
    LargeArray(const LargeArray& other) {
        take(other.size_);
        std::copy(other.data_, other.data_ + size_, data_);
    }
    LargeArray& operator=(const LargeArray& other) {
        if (this != &other) {
            LargeArray copy(other);
            swap(copy);
        }
        return *this;
    }
    LargeArray(LargeArray&& other) noexcept { swap(other); }
    LargeArray& operator=(LargeArray&& other) noexcept {
        swap(other);
        return *this;
    }

    // `n` copies of `value`; what was there before is dropped.
    void assign(std::size_t n, const T& value) {
        if (n != size_) {
            free();
            take(n);
        }
        std::fill(data_, data_ + size_, value);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    // Whether the storage is a 2 MB-page block (for tests and benchmarks).
    bool onLargePages() const { return large_.data != nullptr; }

private:
    void take(std::size_t n) {
        if (n == 0) return;
        if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kLargePageBytes && largePagesEnabled()) {
            large_ = allocateLarge(bytes);
            data_ = static_cast<T*>(large_.data);
        } else {
            data_ = static_cast<T*>(::operator new(bytes, std::align_val_t(64)));
        }
        size_ = n;
    }
    void free() noexcept {
        if (large_.data)
            releaseLarge(large_);
        else if (data_)
            ::operator delete(data_, std::align_val_t(64));
        data_ = nullptr;
        size_ = 0;
        large_ = {};
    }
    void swap(LargeArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(large_, other.large_);
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    LargeBlock large_;
};

}  // namespace quorvel
