// How much more memory the process may take before the system, or the memory cgroup it runs in,
// runs short. Without swap, anonymous memory can never leave: this figure decides whether a big
// array is anonymous memory or pages of a file (see disk_backed_memory.hpp).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace trovo::detail {

struct MemoryHeadroom {
    std::size_t available = 0;  // bytes that may still be taken
    std::size_t limit = 0;      // the system's memory, or the cgroup's limit when smaller
};

// Where the kernel tells it; tests point these at files of their own.
struct MemoryFiles {
    std::filesystem::path meminfo = "/proc/meminfo";
    std::filesystem::path self_cgroup = "/proc/self/cgroup";
    std::filesystem::path cgroup_root = "/sys/fs/cgroup";
};

// A "Name:  value kB" field of /proc/meminfo, in bytes.
std::optional<std::size_t> meminfo_bytes(std::string_view meminfo, std::string_view name);
// A "name value" field of a cgroup's memory.stat.
std::optional<std::size_t> stat_value(std::string_view stat, std::string_view name);
// The memory controller's group of /proc/self/cgroup: the cgroup v1 hierarchy that lists
// "memory", or the cgroup v2 one ("0::").
std::optional<std::string_view> cgroup_v1_memory_group(std::string_view self_cgroup);
std::optional<std::string_view> cgroup_v2_group(std::string_view self_cgroup);

// Reads the files now: MemAvailable, and under a cgroup limit (v1 or v2, the group's own or an
// ancestor's) the limit less the group's anonymous and shared memory, whichever is smaller. The
// page cache is left out although a cgroup counts it: the kernel takes it back under pressure.
MemoryHeadroom read_memory_headroom(const MemoryFiles& files = {});

}  // namespace trovo::detail
