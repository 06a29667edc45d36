// An allocator for the big frame arrays: large blocks come straight from mmap with transparent
// huge pages requested, because first writes to fresh 4 KiB pages dominate the cost of filling
// hundreds of megabytes of frames. Small blocks use the ordinary heap.
#pragma once

#include <cstddef>
#include <new>

namespace trovo {

namespace detail {
inline constexpr std::size_t huge_page_threshold = std::size_t{1} << 21;  // one huge page
void* map_huge(std::size_t bytes);
// As map_huge, but huge pages only over the whole huge pages the bytes fill: a frame array of
// 2.1 MiB would otherwise hold two huge pages, nearly twice its size.
void* map_huge_filled(std::size_t bytes);
void unmap_huge(void* p, std::size_t bytes) noexcept;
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
        if (bytes >= detail::huge_page_threshold) return static_cast<T*>(detail::map_huge_filled(bytes));
        return static_cast<T*>(::operator new(bytes, std::align_val_t{alignof(T)}));
    }

    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= detail::huge_page_threshold) {
            detail::unmap_huge(p, bytes);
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
