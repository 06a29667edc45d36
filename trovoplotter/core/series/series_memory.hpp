// Memory for the big arrays of series (points, thinning index levels). Large blocks are mapped on
// huge pages, because the first touch of fresh 4 KiB pages costs more than computing the values
// that fill them; and blocks that a series gives back are kept, already touched, for the next
// series computed (a refresh, a plot toggled again), up to `kept_limit` bytes. Blocks that memory
// too short put on disk (see libtrovo/disk_backed_memory.hpp) are not kept, and while memory is
// that short nothing is. Small blocks use the ordinary heap.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace trovoplotter {

namespace series_memory {

inline constexpr std::size_t kept_limit = std::size_t{256} << 20;

// A block of at least `bytes` (bytes >= large_block), from the kept ones where one fits.
void* take(std::size_t bytes);
// Gives a block from take() back with the size it was asked for.
void give_back(void* block, std::size_t bytes) noexcept;
// Blocks at least this large are mapped and kept.
std::size_t large_block();
// How much is kept now.
std::size_t kept_bytes();
// Returns every kept block to the system.
void release_kept();

}  // namespace series_memory

template <class T>
struct SeriesAllocator {
    using value_type = T;

    SeriesAllocator() = default;
    template <class U>
    SeriesAllocator(const SeriesAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= series_memory::large_block()) return static_cast<T*>(series_memory::take(bytes));
        return static_cast<T*>(::operator new(bytes, std::align_val_t{alignof(T)}));
    }

    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= series_memory::large_block()) series_memory::give_back(p, bytes);
        else ::operator delete(p, std::align_val_t{alignof(T)});
    }

    template <class U>
    friend bool operator==(const SeriesAllocator&, const SeriesAllocator<U>&) noexcept {
        return true;
    }
};

// An array of a series that may grow large.
template <class T>
using SeriesArray = std::vector<T, SeriesAllocator<T>>;

}  // namespace trovoplotter
