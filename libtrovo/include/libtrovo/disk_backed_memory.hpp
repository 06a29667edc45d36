// Big arrays in the pages of a file when memory runs short. Without swap, anonymous memory stays
// in memory until it is freed, and a log whose frames outgrow the memory the process may use gets
// it killed; the pages of a shared file mapping the kernel writes out and drops under pressure,
// as it does the log's own mapped pages. So a big mapping (see huge_page_allocator.hpp) that would
// leave less than a reserve (a quarter of the memory, or of the cgroup's limit, at least 256 MiB)
// is a mapping of an unlinked temporary file instead, whose disk space returns with its last page
// unmapped. Ordinary logs never come near it and stay in anonymous memory.
//
// TROVO_DISK_BACKED=1 in the environment puts every big mapping on disk, TROVO_DISK_BACKED=0 none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace trovo {

// Where the temporary files go: by default the cache folder ($XDG_CACHE_HOME/trovoplotter, else
// ~/.cache/trovoplotter), else /var/tmp, which is also where they go when the folder fails them.
// An empty path restores the default.
void set_disk_backed_folder(const std::filesystem::path& folder);

namespace detail {

inline constexpr std::size_t never_forced = SIZE_MAX;
// Big mappings of at least `bytes` go to disk whatever memory is left (for tests); never_forced
// lets the memory left decide again.
void set_disk_backed_threshold(std::size_t bytes);
// Whether the memory left puts big mappings on disk (the default) or never does, for tests that
// want anonymous memory whatever the machine has left.
void set_memory_decides(bool decides);
// Bytes of big arrays on disk now.
std::size_t disk_backed_bytes();
// Whether p lies in a big array on disk.
bool disk_backed(const void* p);

}  // namespace detail

}  // namespace trovo
