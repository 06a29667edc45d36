// Anonymous mappings with transparent huge pages for large arrays, or pages of a file when memory
// is short.
#include <libtrovo/huge_page_allocator.hpp>

#include "disk_backed_pages.hpp"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace trovo::detail {

namespace {
constexpr std::size_t huge_page = std::size_t{1} << 21;
constexpr std::size_t page = 4096;
std::size_t round_up(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

// Huge pages only back 2 MiB-aligned ranges: map one huge page more than needed, then trim the
// unaligned head and everything past `length`. Huge pages are asked for over the first advised
// bytes. Null when mmap fails. A file's pages are aligned alike, for callers that count on it.
void* map_aligned(std::size_t length, std::size_t advised, int flags) noexcept {
    if (void* on_disk = map_on_disk_if_short(length, huge_page)) return on_disk;
    void* raw = ::mmap(nullptr, length + huge_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (address + huge_page - 1) & ~(std::uintptr_t{huge_page} - 1);
    const std::size_t head = aligned - address;
    if (head != 0) ::munmap(raw, head);
    ::munmap(reinterpret_cast<void*>(aligned + length), huge_page - head);
#ifdef MADV_HUGEPAGE
    if (advised != 0) ::madvise(reinterpret_cast<void*>(aligned), advised, MADV_HUGEPAGE);  // advice only
#else
    (void)advised;
#endif
    return reinterpret_cast<void*>(aligned);
}

void* map_aligned_or_throw(std::size_t length, std::size_t advised) {
    void* p = map_aligned(length, advised, 0);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
}  // namespace

void* map_huge(std::size_t bytes) {
    const std::size_t length = round_up(bytes, huge_page);
    return map_aligned_or_throw(length, length);
}

void unmap_huge(void* p, std::size_t bytes) noexcept { unmap_pages(p, round_up(bytes, huge_page)); }

void* map_frames(std::size_t bytes) {
    return map_aligned_or_throw(round_up(bytes, page), bytes / huge_page * huge_page);
}

void* reserve_huge(std::size_t bytes) noexcept {
    const std::size_t length = round_up(bytes, page);
    return map_aligned(length, length, MAP_NORESERVE);
}

void unmap_frames(void* p, std::size_t bytes) noexcept { unmap_pages(p, round_up(bytes, page)); }

namespace {
// Adopted pages smaller than a huge page: the allocator would take them for the heap's. Only their
// owners can free them, so an address is in here exactly while its pages are mapped.
struct AdoptedPages {
    std::mutex mutex;
    std::unordered_set<void*> starts;
    std::atomic<std::size_t> count{0};
};
AdoptedPages& adopted_pages() {
    static AdoptedPages* pages = new AdoptedPages;  // never destroyed: arrays may outlive statics
    return *pages;
}
}  // namespace

void* take_adoption(std::size_t bytes) {
    if (next_adoption.bytes != bytes) return nullptr;
    void* const pages = next_adoption.pages;
    if (bytes < huge_page_threshold) {
        AdoptedPages& adopted = adopted_pages();
        const std::lock_guard lock(adopted.mutex);
        adopted.starts.insert(pages);
        adopted.count.store(adopted.starts.size(), std::memory_order_relaxed);
    }
    next_adoption = {};
    return pages;
}

bool unmap_if_adopted(void* p, std::size_t bytes) noexcept {
    AdoptedPages& adopted = adopted_pages();
    if (adopted.count.load(std::memory_order_relaxed) == 0) return false;
    {
        const std::lock_guard lock(adopted.mutex);
        if (adopted.starts.erase(p) == 0) return false;
        adopted.count.store(adopted.starts.size(), std::memory_order_relaxed);
    }
    unmap_pages(p, round_up(bytes, page));
    return true;
}

}  // namespace trovo::detail
