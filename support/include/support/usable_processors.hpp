// How many threads the process can run at once: the one count the decoder and the worker pool
// size themselves by.
#pragma once

#include <cstddef>

namespace support {

// The processors in the process's affinity mask, further limited by a cgroup v2 CPU quota;
// std::thread::hardware_concurrency() when the mask cannot be read. 0 when nothing is known.
std::size_t usable_processors();

}  // namespace support
