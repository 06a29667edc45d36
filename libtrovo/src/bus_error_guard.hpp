// Reading a shared file mapping past the end of a file that has shrunk meanwhile raises SIGBUS,
// which would end the process. A guarded range turns it into a note instead: the missing pages
// are replaced by zeros, the reader carries on over them, and its caller asks afterwards whether
// that happened and fails cleanly.
#pragma once

#include <cstddef>

namespace trovo {

class BusErrorGuard {
public:
    // Guards [begin, begin + length); installs the process-wide handler on first use. Fails (and
    // guards nothing) only when every one of the few guard places is taken.
    BusErrorGuard(const void* begin, std::size_t length);
    BusErrorGuard(const BusErrorGuard&) = delete;
    BusErrorGuard& operator=(const BusErrorGuard&) = delete;
    // Call only once nothing reads the range any more.
    ~BusErrorGuard();

    // True once a read in the range found no file behind it.
    bool faulted() const;
    bool guarding() const { return slot_ >= 0; }

private:
    int slot_ = -1;
};

}  // namespace trovo
