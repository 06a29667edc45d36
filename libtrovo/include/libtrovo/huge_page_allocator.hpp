// An allocator for the big frame arrays: large blocks come straight from mmap with transparent
// huge pages requested, because first writes to fresh 4 KiB pages dominate the cost of filling
// hundreds of megabytes of frames. When memory runs short they are pages of a temporary file
// instead (see disk_backed_memory.hpp). Small blocks use the ordinary heap.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace trovo {

namespace detail {
inline constexpr std::size_t huge_page_threshold = std::size_t{1} << 21;  // one huge page
void* map_huge(std::size_t bytes);
void unmap_huge(void* p, std::size_t bytes) noexcept;
// A mapping of exactly the pages `bytes` needs, with huge pages over the whole huge pages they
// fill: a frame array of 2.1 MiB would otherwise hold two huge pages, nearly twice its size.
void* map_frames(std::size_t bytes);
void unmap_frames(void* p, std::size_t bytes) noexcept;
// Address space for `bytes` (whole pages), aligned to a huge page and advised to use them, backed
// only where written; null when it cannot be had. Unmapped with unmap_frames, in parts if need be.
void* reserve_huge(std::size_t bytes) noexcept;

// Pages the next allocation of exactly `bytes` on this thread takes instead of its own: how
// frames already filed in place become a vector's (see frame_blocks.cpp). Like a mapping of the
// allocator's own, they are unmapped when the vector frees them.
struct Adoption {
    void* pages = nullptr;
    std::size_t bytes = 0;
};
inline thread_local Adoption next_adoption;
// The offered pages if they are `bytes` long, handed over (and, below the huge page threshold,
// recorded for unmap_if_adopted); null otherwise.
void* take_adoption(std::size_t bytes);
// Unmaps p if it was adopted below the huge page threshold; false otherwise.
bool unmap_if_adopted(void* p, std::size_t bytes) noexcept;
// While set on this thread, elements that resize() adds keep the bytes their memory already
// holds instead of being value-initialised: how a store's mapped arrays become vectors without a
// page being written (a write would copy the mapped page into anonymous memory).
inline thread_local bool keep_contents = false;

// Offers `pages` to the next allocation of `bytes` on this thread while it lives, and with
// `keep` sets keep_contents too; both are withdrawn when it ends, taken or not.
class AdoptionOffer {
public:
    AdoptionOffer(void* pages, std::size_t bytes, bool keep = false) {
        next_adoption = {pages, bytes};
        keep_contents = keep;
    }
    AdoptionOffer(const AdoptionOffer&) = delete;
    AdoptionOffer& operator=(const AdoptionOffer&) = delete;
    ~AdoptionOffer() {
        next_adoption = {};
        keep_contents = false;
    }
};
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
        if (detail::next_adoption.pages != nullptr) {
            if (void* pages = detail::take_adoption(bytes)) return static_cast<T*>(pages);
        }
        if (bytes >= detail::huge_page_threshold) return static_cast<T*>(detail::map_frames(bytes));
        return static_cast<T*>(::operator new(bytes, std::align_val_t{alignof(T)}));
    }

    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= detail::huge_page_threshold) {
            detail::unmap_frames(p, bytes);
        } else if (!detail::unmap_if_adopted(p, bytes)) {
            ::operator delete(p, std::align_val_t{alignof(T)});
        }
    }

    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 0) {
            if (detail::keep_contents) return;
        }
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    friend bool operator==(const HugePageAllocator&, const HugePageAllocator<U>&) noexcept {
        return true;
    }
};

}  // namespace trovo
