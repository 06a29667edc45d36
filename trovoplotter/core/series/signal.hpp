// Turning the stored frames of a message into plottable series.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/series/signal_series.hpp>
#include <trovoplotter/core/tree/defined_signals.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace trovoplotter {

// The physical values of the signal a signal node names, one point per frame that carries it: a
// multiplexed signal only in the frames whose multiplexors select it (following a multiplexor that
// is itself multiplexed up to one that is in every frame), every other signal in every frame.
// None when the message or signal is not in the data set. A signal the user defined is looked up in
// `defined`; the overloads without it know none.
std::optional<SignalSeries> compute_signal(const trovo::DataSet& data,
                                           const DefinedSignals& defined, NodeId signal_node);
std::optional<SignalSeries> compute_signal(const trovo::DataSet& data, NodeId signal_node);

// What a frame delay series' name adds to its signal's name: a blank, the Greek capital delta, t.
inline constexpr std::string_view delay_name_suffix = " \u0394t";
// The frame delay node of an unknown identifier, whose series is named "0x1A0 Δt".
inline constexpr std::string_view raw_delay_name = "\u0394t";
// Between a J1939 series' name and its source's address: "EngineSpeed · SA 0x21".
inline constexpr std::string_view source_name_infix = " \u00B7 SA ";

// The time between consecutive frames of the signal's message, unit "s".
std::optional<SignalSeries> compute_delay_signal(const trovo::DataSet& data,
                                                 const DefinedSignals& defined, NodeId signal_node);
std::optional<SignalSeries> compute_delay_signal(const trovo::DataSet& data, NodeId signal_node);

// The series a key names, by one of the two above; none also for a key that names no signal.
std::optional<SignalSeries> compute_series(const trovo::DataSet& data,
                                           const DefinedSignals& defined, SeriesKey key);
std::optional<SignalSeries> compute_series(const trovo::DataSet& data, SeriesKey key);

// What compute_series would name the series (name, unit, message, value names, key) without
// computing its points, and from how many frames it would compute them; none when it would give
// none. Cheap: for placing a series before its points are known.
struct SeriesOutline {
    SignalSeries series;  // no points
    std::size_t frames = 0;
};
std::optional<SeriesOutline> outline_series(const trovo::DataSet& data,
                                            const DefinedSignals& defined, SeriesKey key);

// The definition of the signal a node names and its message's frames, both in the data set.
struct SignalFrames {
    const trovo::MessageMetadata& message;
    // The signals its multiplexing is read in: the message's, or a defined signal alone.
    std::span<const trovo::SignalMetadata> signals;
    std::size_t index;  // of the signal in `signals`
    const trovo::SignalMetadata& signal;
    const trovo::FrameSequence& frames;
    const trovo::PayloadBytes* payloads;  // of its frames longer than 8 bytes; null when none is
};
std::optional<SignalFrames> find_signal_frames(const trovo::DataSet& data,
                                               const DefinedSignals& defined, NodeId signal_node);

// A message's definition and frames, both in the data set.
struct MessageFrames {
    const trovo::MessageMetadata& message;
    const trovo::FrameSequence& frames;
    const trovo::PayloadBytes* payloads;
};
std::optional<MessageFrames> find_message_frames(const trovo::DataSet& data, trovo::MessageKey key);

// Appends the physical values of `signal` in `frames`, one point per frame, multiplexing left
// aside: the per-frame loop of compute_signal, for callers that bring their own (reused) memory.
void append_values(std::span<const trovo::CanFrame> frames, const dbc::Signal& signal,
                   SeriesArray<SeriesPoint>& points);

// As above for the signal at `index` of a message's `signals`, in the frames that carry it: what
// compute_signal appends, for callers that extend a series. `store` is the message's payload
// store (null when no frame of it is longer than 8 bytes); signals may then lie anywhere.
void append_values(std::span<const trovo::CanFrame> frames, const trovo::PayloadBytes* store,
                   std::span<const trovo::SignalMetadata> signals, std::size_t index,
                   SeriesArray<SeriesPoint>& points);

// Appends the frame delay points of frames [first, frames.size()), each the time since the frame
// before it (first >= 1).
void append_delays(std::span<const trovo::CanFrame> frames, std::size_t first, SeriesArray<SeriesPoint>& points);

}  // namespace trovoplotter
