// The big-array allocator's side of disk-backed memory (see disk_backed_memory.hpp).
#pragma once

#include <cstddef>

namespace trovo::detail {

// `length` bytes (whole pages) at an address aligned to `alignment` (a power of two, whole pages),
// mapped shared from an unlinked temporary file, when memory is short or disk backing is forced.
// Null when anonymous memory is to hold them: they are then counted against the memory left.
void* map_on_disk_if_short(std::size_t length, std::size_t alignment) noexcept;

// Unmaps pages of either kind; those of a file give its disk blocks back at once, since the rest
// of the file may stay mapped long after.
void unmap_pages(void* p, std::size_t length) noexcept;

}  // namespace trovo::detail
