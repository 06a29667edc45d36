// Affinity and cgroup quota, as a container or taskset would restrict us.
#include <support/usable_processors.hpp>

#include <sched.h>

#include <fstream>
#include <string>
#include <thread>

namespace support {

namespace {

// The quota of /sys/fs/cgroup/cpu.max ("max 100000" or "200000 100000"), rounded down, at
// least 1; 0 when there is none or it cannot be read.
std::size_t cgroup_quota() {
    std::ifstream file("/sys/fs/cgroup/cpu.max");
    std::string quota;
    unsigned long long period = 0;
    if (!(file >> quota >> period) || quota == "max" || period == 0) return 0;
    try {
        const unsigned long long q = std::stoull(quota);
        return q / period == 0 ? 1 : static_cast<std::size_t>(q / period);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

std::size_t usable_processors() {
    std::size_t count = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        count = static_cast<std::size_t>(CPU_COUNT(&set));
    }
    if (count == 0) count = std::thread::hardware_concurrency();
    if (count == 0) return 0;
    const std::size_t quota = cgroup_quota();
    return quota != 0 && quota < count ? quota : count;
}

}  // namespace support
