// An allocator for the big frame arrays: large blocks come straight from mmap with transparent
// huge pages requested, because first writes to fresh 4 KiB pages dominate the cost of filling
// hundreds of megabytes of frames. Small blocks use the ordinary heap.
#pragma once

#include <cstddef>
#include <new>

namespace trovo {

namespace detail {
inline constexpr std::size_t huge_page_threshold = std::size_t{1} << 21;  // one huge page
// Frame arrays from this size on are page mappings of their own (or adopted, see below) and are
// unmapped when freed; smaller ones come from the heap.
inline constexpr std::size_t mapped_frames_threshold = std::size_t{256} << 10;
void* map_huge(std::size_t bytes);
void unmap_huge(void* p, std::size_t bytes) noexcept;
// A mapping of exactly the pages `bytes` needs, with huge pages over the whole huge pages they
// fill: a frame array of 2.1 MiB would otherwise hold two huge pages, nearly twice its size.
void* map_frames(std::size_t bytes);
void unmap_frames(void* p, std::size_t bytes) noexcept;

// Pages the next allocation of exactly `bytes` on this thread takes instead of mapping its own:
// how frames already filed in place become a vector's (see frame_blocks.cpp). They are unmapped
// when the vector frees them, like a mapping of its own.
struct Adoption {
    void* memory = nullptr;
    std::size_t bytes = 0;
};
inline thread_local Adoption next_adoption;
}  // namespace detail

template <class T>
struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= detail::mapped_frames_threshold) {
            detail::Adoption& adoption = detail::next_adoption;
            if (adoption.memory != nullptr && adoption.bytes == bytes) {
                void* memory = adoption.memory;
                adoption = {};
                return static_cast<T*>(memory);
            }
            return static_cast<T*>(detail::map_frames(bytes));
        }
        return static_cast<T*>(::operator new(bytes, std::align_val_t{alignof(T)}));
    }

    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= detail::mapped_frames_threshold) {
            detail::unmap_frames(p, bytes);
        } else {
            ::operator delete(p, std::align_val_t{alignof(T)});
        }
    }

    template <class U>
    friend bool operator==(const HugePageAllocator&, const HugePageAllocator<U>&) noexcept {
        return true;
    }
};

}  // namespace trovo
