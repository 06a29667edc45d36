// A decode worker's data frames in file order, each tagged with the slot of its message key, in one
// array. Filing every frame straight into a per-key array spreads a worker's writes over hundreds
// of arrays too small for huge pages, whose first touches of 4 KiB pages cost more than the parsing;
// one array per worker fills whole huge pages, and the merge moves each frame to its key's array once.
#pragma once

#include <libtrovo/can_frame.hpp>
#include <libtrovo/huge_page_allocator.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace trovo {

// A CanFrame's fields with the key's slot in what would be padding: still 24 bytes.
struct LoggedFrame {
    double time;
    std::uint64_t data;
    std::uint32_t id;
    std::uint8_t channel;
    std::uint8_t dlc;
    std::uint16_t slot;  // index of the key in the worker's order of first sight; no_slot past that

    static constexpr std::uint16_t no_slot = 0xFFFF;
    CanFrame frame() const { return {time, data, id, channel, dlc}; }
};
static_assert(sizeof(LoggedFrame) == sizeof(CanFrame));

using FrameLog = std::vector<LoggedFrame, HugePageAllocator<LoggedFrame>>;

// Gives the memory of the log's frames [begin, end) back to the system, as far as it fills huge
// pages of an array that has them (calls over consecutive ranges give back every page once it is
// read through); those frames must not be read again. Lets the merge free a log while it reads it,
// so a log and the per-key arrays it fills are not both held whole.
void release_frames(FrameLog& log, std::size_t begin, std::size_t end) noexcept;

}  // namespace trovo
