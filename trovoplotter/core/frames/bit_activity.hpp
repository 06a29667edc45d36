// How often each data bit of one row of the frames view (an identifier on one channel) changed
// between consecutive frames within a time range: counters, flags and analogue values each leave
// their own pattern. Counting reads every frame of the row in the range, so the window has a log's
// counted by a job (see frames_model.hpp); a live capture's range moves a little each frame, and
// moving the counts along costs only the frames that entered or left it.
#pragma once

#include <trovoplotter/core/frames/frame_overview.hpp>
#include <trovoplotter/core/frames/row_frames.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace trovoplotter {

struct BitActivity {
    // The row's frames counted, by their index among the row's frames: [begin, end).
    std::size_t begin = 0;
    std::size_t end = 0;
    // Per bit, in DBC numbering (byte * 8 + bit, bit 0 the least significant): in how many pairs
    // of consecutive frames it differed. Eight per byte of the longest payload counted.
    std::vector<std::size_t> changes;
    // Per byte: in how many pairs of consecutive frames both frames had it.
    std::vector<std::size_t> compared;
    // Per number of bytes two consecutive frames had in common: how many pairs had that many.
    std::vector<std::size_t> pairs_by_common;
    bool complete = true;  // false when counting was cancelled half-way

    std::size_t frames() const { return end - begin; }
    std::size_t bytes() const { return compared.size(); }
    // The share of the pairs that had the bit in which it changed; 0 when none had it.
    double ratio(std::size_t bit) const;
};

// The frames of `frames` in `range` (all when none), by their index: [first, last).
struct FrameSpan {
    std::size_t first = 0;
    std::size_t last = 0;
};
FrameSpan frames_in(const RowFrames& frames, std::optional<TimeRange> range);

// Counts over the frames in `range`. Gives up, incomplete, once `cancel` is set.
BitActivity count_bit_changes(const RowFrames& frames, std::optional<TimeRange> range,
                              const std::atomic<bool>* cancel = nullptr);

// Moves complete counts made over `frames` (or over the start of the same frames, before a live
// capture added more) to the frames in `range`: the pairs that left are taken away, those that
// entered added; counted afresh when the two ranges share no pair.
void move_bit_changes(BitActivity& activity, const RowFrames& frames,
                      std::optional<TimeRange> range);

}  // namespace trovoplotter
