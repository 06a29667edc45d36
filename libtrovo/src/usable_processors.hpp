// How many threads the process can run at once.
#pragma once

#include <cstddef>

namespace trovo {

// The processors in the process's affinity mask, further limited by a cgroup v2 CPU quota;
// std::thread::hardware_concurrency() when the mask cannot be read. 0 when nothing is known.
std::size_t usable_processors();

}  // namespace trovo
