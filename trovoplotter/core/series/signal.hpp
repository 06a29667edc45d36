// Turning the stored frames of a message into plottable series.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/series/signal_series.hpp>

#include <optional>
#include <span>
#include <vector>

namespace trovoplotter {

// The physical values of the signal a signal node names, one point per frame. None when the
// message or signal is not in the data set.
std::optional<SignalSeries> compute_signal(const trovo::DataSet& data, NodeId signal_node);

// The time between consecutive frames of the signal's message, unit "s".
std::optional<SignalSeries> compute_delay_signal(const trovo::DataSet& data, NodeId signal_node);

// The series a key names, by one of the two above; none also for a key that names no signal.
std::optional<SignalSeries> compute_series(const trovo::DataSet& data, SeriesKey key);

// The definition of the signal a node names and its message's frames, both in the data set.
struct SignalFrames {
    const trovo::SignalMetadata& signal;
    const trovo::FrameSequence& frames;
};
std::optional<SignalFrames> find_signal_frames(const trovo::DataSet& data, NodeId signal_node);

// Appends the physical values of `signal` in `frames`, one point per frame: the per-frame loop of
// compute_signal, for callers that bring their own (reused) memory or extend a series.
void append_values(std::span<const trovo::CanFrame> frames, const dbc::Signal& signal,
                   SeriesArray<SeriesPoint>& points);

// Appends the frame delay points of frames [first, frames.size()), each the time since the frame
// before it (first >= 1).
void append_delays(std::span<const trovo::CanFrame> frames, std::size_t first, SeriesArray<SeriesPoint>& points);

}  // namespace trovoplotter
