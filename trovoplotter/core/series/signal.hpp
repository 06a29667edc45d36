// Turning the stored frames of a message into plottable series.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/series/signal_series.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace trovoplotter {

// The physical values of the signal a signal node names, one point per frame that carries it: a
// multiplexed signal only in the frames whose multiplexors select it (following a multiplexor that
// is itself multiplexed up to one that is in every frame), every other signal in every frame.
// None when the message or signal is not in the data set.
std::optional<SignalSeries> compute_signal(const trovo::DataSet& data, NodeId signal_node);

// What a frame delay series' name adds to its signal's name: a blank, the Greek capital delta, t.
inline constexpr std::string_view delay_name_suffix = " \u0394t";

// The time between consecutive frames of the signal's message, unit "s".
std::optional<SignalSeries> compute_delay_signal(const trovo::DataSet& data, NodeId signal_node);

// The series a key names, by one of the two above; none also for a key that names no signal.
std::optional<SignalSeries> compute_series(const trovo::DataSet& data, SeriesKey key);

// Appends the physical values of `signal` in `frames`, one point per frame, multiplexing left
// aside: the per-frame loop of compute_signal, for callers that bring their own (reused) memory.
void append_values(const trovo::FrameSequence& frames, const dbc::Signal& signal, std::vector<SeriesPoint>& points);

// As above for the signal at `index` of a message's `signals`, in the frames that carry it.
void append_values(const trovo::FrameSequence& frames, std::span<const trovo::SignalMetadata> signals,
                   std::size_t index, std::vector<SeriesPoint>& points);

}  // namespace trovoplotter
