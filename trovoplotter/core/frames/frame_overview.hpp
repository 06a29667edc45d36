// What the frames view lists: one row per identifier and channel of a data set, with its frame
// count, time span (for the mean rate) and the data lengths seen. Built once per shown log (on a
// job thread: it reads every frame) and extended in place by the frames a live capture adds.
#pragma once

#include <libtrovo/data_set.hpp>
#include <libtrovo/message_key.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace trovoplotter {

struct IdentifierRow {
    std::uint32_t key = 0;  // its identifier as a message key
    std::uint8_t channel = 0;
    // The key of the data set's sequence its frames lie in: the identifier, or the identifier and
    // channel where the log files that identifier per channel.
    trovo::MessageKey filed = 0;
    std::size_t count = 0;
    double first_time = 0.0;
    double last_time = 0.0;
    std::vector<std::uint16_t> lengths = {};  // the data lengths seen, ascending
    // Where the row's frames lie in its key's sequence, ascending; kept only when the key is seen
    // on more than one channel (else they are the whole sequence). A key of more than 4 G frames
    // would not fit in memory in the first place.
    std::vector<std::uint32_t> positions = {};
    bool shares_key = false;  // the key is seen on another channel too

    // The longest payload seen, in bytes.
    std::size_t longest() const { return lengths.empty() ? 0 : lengths.back(); }
};

struct FrameOverview {
    std::vector<IdentifierRow> rows;  // by key, then channel
    bool several_channels = false;    // frames of more than one channel are listed
    std::size_t identifiers = 0;      // different keys among the rows
    std::size_t frames = 0;           // frames counted so far
    // Frames of each key counted so far, so that a live capture's new ones are counted once.
    std::unordered_map<trovo::MessageKey, std::size_t> counted;
};

// The overview of `data`. Gives up (and returns what it has) once `cancel` is set.
FrameOverview build_frame_overview(const trovo::DataSet& data,
                                   const std::atomic<bool>* cancel = nullptr);

// Counts the frames `data` holds beyond those `overview` has counted: the ones a live capture
// appended since. Costs only what is new.
void extend_frame_overview(FrameOverview& overview, const trovo::DataSet& data);

// The row of `key` on `channel`, or null.
const IdentifierRow* find_row(const FrameOverview& overview, std::uint32_t key,
                              std::uint8_t channel);

// Frames per second between the row's first and last frame; none for fewer than two frames or
// frames that all share one time stamp.
std::optional<double> mean_rate(const IdentifierRow& row);

// The lengths seen, "8" or "8, 64".
std::string lengths_text(const IdentifierRow& row);

}  // namespace trovoplotter
