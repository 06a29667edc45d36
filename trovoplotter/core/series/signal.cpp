// Signal value and frame delay series: where payload bits become physical values.
#include <trovoplotter/core/series/signal.hpp>

#include <libtrovo/j1939.hpp>

#include <trovoplotter/core/series/gap_threshold.hpp>
#include <trovoplotter/core/series/signal_bits.hpp>
#include <trovoplotter/core/series/state_like.hpp>
#include <trovoplotter/core/series/step_median.hpp>
#include <trovoplotter/core/tree/tree.hpp>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace trovoplotter {

namespace {

// The raw bits of a signal in a payload, before any sign extension.
std::uint64_t raw_bits(const RawExtraction& extraction, std::uint64_t data) {
    const std::uint64_t payload = extraction.big_endian ? byte_swapped(data) : data;
    return ((payload >> extraction.right_shift) << extraction.left_shift) & extraction.mask;
}

// One link of what decides whether a frame carries a multiplexed signal: the raw value of a
// multiplexor must be one of the values that select the signal (or the next multiplexor down).
struct MultiplexStep {
    RawExtraction multiplexor;
    ByteExtraction multiplexor_bytes;  // for frames of any length
    const dbc::MultiplexSelection* selection;
};

// The links for the signal at `index`, the signal's own multiplexor first; empty for a signal in
// every frame. None when the chain leaves the message or comes back on itself, which the DBC
// reader never lets through: such a signal is in no frame.
std::optional<std::vector<MultiplexStep>> multiplex_steps(std::span<const trovo::SignalMetadata> signals,
                                                          std::size_t index) {
    std::vector<MultiplexStep> steps;
    for (const dbc::Signal* signal = &signals[index].signal; signal->selected_by;) {
        const dbc::MultiplexSelection& selection = *signal->selected_by;
        if (selection.multiplexor >= signals.size() || steps.size() >= signals.size()) return std::nullopt;
        signal = &signals[selection.multiplexor].signal;
        steps.push_back({raw_extraction(*signal), byte_extraction(*signal), &selection});
    }
    return steps;
}

bool carried(std::span<const MultiplexStep> steps, std::uint64_t data) {
    for (const MultiplexStep& step : steps) {
        if (!step.selection->selects(raw_bits(step.multiplexor, data))) return false;
    }
    return true;
}

bool carried_in_bytes(std::span<const MultiplexStep> steps, std::span<const std::uint8_t> bytes) {
    for (const MultiplexStep& step : steps) {
        if (!step.selection->selects(raw_from_bytes(bytes, step.multiplexor_bytes))) return false;
    }
    return true;
}

// The per-frame loop, instantiated per byte order and signedness so that its body holds only
// the shifts, the mask, the conversion, the multiply and the add (and the append, whose capacity
// check never fails after the reserve). `Carried` skips the frames of other multiplexor values;
// for a signal in every frame it is a constant true and costs nothing.
template <bool BigEndian, bool Signed, class Carried>
void fill_values(std::span<const trovo::CanFrame> frames, const RawExtraction& extraction, double factor,
                 double offset, SeriesArray<SeriesPoint>& points, Carried carried_by) {
    const unsigned right = extraction.right_shift;
    const unsigned left = extraction.left_shift;
    const std::uint64_t mask = extraction.mask;
    const std::uint64_t sign_bit = extraction.sign_bit;
    const bool fits_signed = static_cast<std::int64_t>(mask) >= 0;
    for (const trovo::CanFrame& frame : frames) {
        if (!carried_by(frame.data)) continue;
        const std::uint64_t payload = BigEndian ? byte_swapped(frame.data) : frame.data;
        const std::uint64_t raw = ((payload >> right) << left) & mask;
        double converted;
        if constexpr (Signed) {
            // Sign extension without a branch, which random data would mispredict half the time:
            // flipping the sign bit and taking it away again fills the bits above it with it.
            converted = static_cast<double>(static_cast<std::int64_t>((raw ^ sign_bit) - sign_bit));
        } else if (fits_signed) {
            // The common case (below 64 bits): a signed conversion, which has an instruction of its
            // own, gives the same value.
            converted = static_cast<double>(static_cast<std::int64_t>(raw));
        } else {
            converted = static_cast<double>(raw);
        }
        // Two rounded steps, never one fused multiply-add: the product is rounded on its own.
        const double scaled = converted * factor;
        const double value = scaled + offset;
        points.push_back(SeriesPoint{frame.time, value});
    }
}

// The per-frame loop for messages with frames longer than 8 bytes: each frame's bytes, wherever
// they lie, read a byte window at a time. `Carried` takes the frame's bytes.
template <class Carried>
void fill_values_from_bytes(std::span<const trovo::CanFrame> frames,
                            const trovo::PayloadBytes* store, const dbc::Signal& signal,
                            SeriesArray<SeriesPoint>& points, Carried carried_by) {
    const ByteExtraction extraction = byte_extraction(signal);
    const double factor = signal.factor;
    const double offset = signal.offset;
    std::uint8_t scratch[trovo::in_frame_bytes];
    for (const trovo::CanFrame& frame : frames) {
        const std::span<const std::uint8_t> bytes = trovo::frame_bytes(frame, store, scratch);
        if (!carried_by(bytes)) continue;
        const std::uint64_t raw = raw_from_bytes(bytes, extraction);
        double converted;
        if (extraction.is_signed) {
            converted = static_cast<double>(
                static_cast<std::int64_t>((raw ^ extraction.sign_bit) - extraction.sign_bit));
        } else {
            converted = static_cast<double>(raw);
        }
        // Two rounded steps, as for classic frames.
        const double scaled = converted * factor;
        const double value = scaled + offset;
        points.push_back(SeriesPoint{frame.time, value});
    }
}

// Frames made into points per run: a run's points (64 KiB) are still in the cache when their steps
// are counted and their index blocks made.
constexpr std::size_t frames_per_run = 4096;

// Makes a series' points run by run with append_run(first, end, points) over the frame positions
// [first, end), and with them the gap threshold and the thinning index, so that each point is
// brought in from memory once. The frames' own steps guess where the median step lies.
template <class AppendRun>
SignalSeries assemble(std::string name, std::string unit, SeriesKey key, std::span<const trovo::CanFrame> frames,
                      std::size_t expected_points, AppendRun append_run) {
    std::vector<double> sample;
    if (expected_points >= least_points_for_bracket) {
        sample = sample_steps(frames.size() - 1, step_sample_size,
                              [&](std::size_t i) { return frames[i + 1].time - frames[i].time; });
    }
    StepMedianFinder finder(std::move(sample));
    SignalSeries series;
    SeriesArray<SeriesPoint>& points = series.points;
    points.reserve(expected_points);
    for (std::size_t first = 0; first < frames.size(); first += frames_per_run) {
        const std::size_t counted = points.size();
        const std::size_t end = std::min(frames.size(), first + frames_per_run);
        append_run(first, end, points);
        // The step into the run starts at the run before's last point.
        finder.count(std::span<const SeriesPoint>(points).subspan(counted > 0 ? counted - 1 : 0));
        extend_thinning_index(series.thinning, points, expected_points);
    }
    series.name = std::move(name);
    series.unit = std::move(unit);
    series.key = key;
    series.gap_threshold = points.size() < 2 ? std::numeric_limits<double>::infinity()
                                             : gap_threshold_of_median(finder.median(points));
    return series;
}

}  // namespace

std::optional<MessageFrames> find_message_frames(const trovo::DataSet& data,
                                                 trovo::MessageKey key) {
    const auto message = data.metadata.find(key);
    if (message == data.metadata.end()) return std::nullopt;
    const auto frames = data.frames.find(key);
    if (frames == data.frames.end()) return std::nullopt;
    return MessageFrames{message->second, frames->second, trovo::payload_store(data, key)};
}

std::optional<SignalFrames> find_signal_frames(const trovo::DataSet& data,
                                               const DefinedSignals& defined, NodeId signal_node) {
    const std::optional<MessageFrames> found = find_message_frames(data, signal_node.message_key());
    if (!found) return std::nullopt;
    if (signal_node.is_defined()) {
        const DefinedSignal* signal = defined.find(signal_node.signal_index());
        if (signal == nullptr || !applies_to(*signal, signal_node.message_key()))
            return std::nullopt;
        return SignalFrames{found->message,   {&signal->metadata, 1}, 0,
                            signal->metadata, found->frames,          found->payloads};
    }
    const auto& signals = found->message.signals;
    if (signal_node.signal_index() >= signals.size()) return std::nullopt;
    return SignalFrames{found->message,
                        signals,
                        signal_node.signal_index(),
                        signals[signal_node.signal_index()],
                        found->frames,
                        found->payloads};
}

namespace {

template <class Carried>
void append_values_of(std::span<const trovo::CanFrame> frames, const dbc::Signal& signal,
                      SeriesArray<SeriesPoint>& points, Carried carried_by) {
    const RawExtraction extraction = raw_extraction(signal);
    const double factor = signal.factor;
    const double offset = signal.offset;
    if (extraction.big_endian) {
        if (extraction.is_signed) fill_values<true, true>(frames, extraction, factor, offset, points, carried_by);
        else fill_values<true, false>(frames, extraction, factor, offset, points, carried_by);
    } else {
        if (extraction.is_signed) fill_values<false, true>(frames, extraction, factor, offset, points, carried_by);
        else fill_values<false, false>(frames, extraction, factor, offset, points, carried_by);
    }
}

}  // namespace

void append_values(std::span<const trovo::CanFrame> frames, const dbc::Signal& signal,
                   SeriesArray<SeriesPoint>& points) {
    append_values_of(frames, signal, points, [](std::uint64_t) { return true; });
}

void append_values(std::span<const trovo::CanFrame> frames, const trovo::PayloadBytes* store,
                   std::span<const trovo::SignalMetadata> signals, std::size_t index,
                   SeriesArray<SeriesPoint>& points) {
    const std::optional<std::vector<MultiplexStep>> steps = multiplex_steps(signals, index);
    if (!steps) return;
    const dbc::Signal& signal = signals[index].signal;
    // A message whose frames all hold their bytes themselves takes the fast loop.
    if (store == nullptr) {
        if (steps->empty()) return append_values(frames, signal, points);
        return append_values_of(frames, signal, points,
                                [&steps](std::uint64_t data) { return carried(*steps, data); });
    }
    if (steps->empty()) {
        return fill_values_from_bytes(frames, store, signal, points,
                                      [](std::span<const std::uint8_t>) { return true; });
    }
    fill_values_from_bytes(
        frames, store, signal, points,
        [&steps](std::span<const std::uint8_t> bytes) { return carried_in_bytes(*steps, bytes); });
}

void append_delays(std::span<const trovo::CanFrame> frames, std::size_t first, SeriesArray<SeriesPoint>& points) {
    for (std::size_t i = std::max<std::size_t>(first, 1); i < frames.size(); ++i) {
        const double later = frames[i].time;
        points.push_back({later, later - frames[i - 1].time});
    }
}

namespace {

// The name of a series of `message`: an unknown identifier's bytes say which identifier they are
// of ("0x1A0.B3"), a message filed per channel says which channel (" · ch 2"), and a J1939
// message's series which source they come from (" · SA 0x21").
std::string series_name(const trovo::MessageMetadata& message, std::string_view signal) {
    std::string name;
    if (message.raw) {
        name = message.name;
        name += '.';
    }
    name += signal;
    name += channel_suffix(message.channel);
    return name;
}

void name_source(SignalSeries& series, const trovo::MessageMetadata& message) {
    if (!message.j1939) return;
    series.source = trovo::j1939::address_text(message.j1939->source);
    series.name += std::string(source_name_infix) + series.source;
}

// "EngineSpeed Δt", or for an unknown identifier, whose delay is its own, "0x1A0 Δt".
std::string delay_name(const trovo::MessageMetadata& message, const trovo::SignalMetadata* signal) {
    std::string name = message.raw || signal == nullptr ? message.name : signal->name;
    name += delay_name_suffix;
    name += channel_suffix(message.channel);
    return name;
}

}  // namespace

std::optional<SignalSeries> compute_signal(const trovo::DataSet& data,
                                           const DefinedSignals& defined, NodeId signal_node) {
    const std::optional<SignalFrames> found = find_signal_frames(data, defined, signal_node);
    if (!found) return std::nullopt;
    const std::span<const trovo::CanFrame> frames = found->frames;
    // A multiplexed signal has fewer points than frames; the frames bound them.
    SignalSeries series =
        assemble(series_name(found->message, found->signal.name), found->signal.unit,
                 SeriesKey::values_of(signal_node), frames, frames.size(),
                 [&](std::size_t first, std::size_t end, SeriesArray<SeriesPoint>& points) {
                     append_values(frames.subspan(first, end - first), found->payloads,
                                   found->signals, found->index, points);
                 });
    series.message = found->message.name;
    series.signal = found->signal.name;
    name_source(series, found->message);
    series.value_names = value_names_of(found->signal.signal, found->signal.value_descriptions);
    series.state_like = is_state_like(series.points, series.value_names);
    return series;
}

std::optional<SignalSeries> compute_signal(const trovo::DataSet& data, NodeId signal_node) {
    return compute_signal(data, DefinedSignals{}, signal_node);
}

namespace {

// The signal a delay key names, if its message has it: an unknown identifier without data bytes
// has a delay all the same.
const trovo::SignalMetadata* delay_signal(const MessageFrames& found, const DefinedSignals& defined,
                                          NodeId signal_node) {
    if (signal_node.is_defined()) {
        const DefinedSignal* signal = defined.find(signal_node.signal_index());
        return signal != nullptr && applies_to(*signal, signal_node.message_key())
                   ? &signal->metadata
                   : nullptr;
    }
    const auto& signals = found.message.signals;
    return signal_node.signal_index() < signals.size() ? &signals[signal_node.signal_index()]
                                                       : nullptr;
}

// Whether a delay series can be named: after its signal, or after an unknown identifier, whose
// delay is its own (it has one even without data bytes).
bool delay_named(const MessageFrames& found, const trovo::SignalMetadata* signal,
                 NodeId signal_node) {
    return signal != nullptr || (found.message.raw && !signal_node.is_defined());
}

}  // namespace

std::optional<SignalSeries> compute_delay_signal(const trovo::DataSet& data,
                                                 const DefinedSignals& defined,
                                                 NodeId signal_node) {
    const std::optional<MessageFrames> found = find_message_frames(data, signal_node.message_key());
    if (!found) return std::nullopt;
    const trovo::SignalMetadata* signal = delay_signal(*found, defined, signal_node);
    if (!delay_named(*found, signal, signal_node)) return std::nullopt;
    const std::span<const trovo::CanFrame> frames = found->frames;
    // The unit is constructed, not a literal: GCC 12 reports a false overlap for assigning one.
    SignalSeries series =
        assemble(delay_name(found->message, signal), std::string("s"),
                 SeriesKey::delay_of(signal_node), frames, frames.empty() ? 0 : frames.size() - 1,
                 [&](std::size_t first, std::size_t end, SeriesArray<SeriesPoint>& points) {
                     append_delays(frames.first(end), first, points);
                 });
    series.message = found->message.name;
    if (signal != nullptr) series.signal = signal->name;
    name_source(series, found->message);
    return series;
}

std::optional<SignalSeries> compute_delay_signal(const trovo::DataSet& data, NodeId signal_node) {
    return compute_delay_signal(data, DefinedSignals{}, signal_node);
}

std::optional<SignalSeries> compute_series(const trovo::DataSet& data,
                                           const DefinedSignals& defined, SeriesKey key) {
    if (!key.names_signal()) return std::nullopt;
    const NodeId signal_node = key.signal_node();
    return key.is_delay() ? compute_delay_signal(data, defined, signal_node)
                          : compute_signal(data, defined, signal_node);
}

std::optional<SignalSeries> compute_series(const trovo::DataSet& data, SeriesKey key) {
    return compute_series(data, DefinedSignals{}, key);
}

std::optional<SeriesOutline> outline_series(const trovo::DataSet& data,
                                            const DefinedSignals& defined, SeriesKey key) {
    if (!key.names_signal()) return std::nullopt;
    const NodeId signal_node = key.signal_node();
    const std::optional<MessageFrames> found = find_message_frames(data, key.message_key());
    if (!found) return std::nullopt;
    const trovo::SignalMetadata* signal = delay_signal(*found, defined, signal_node);
    if (key.is_delay() ? !delay_named(*found, signal, signal_node) : signal == nullptr)
        return std::nullopt;
    SeriesOutline outline;
    SignalSeries& series = outline.series;
    series.key = key;
    series.message = found->message.name;
    if (signal != nullptr) series.signal = signal->name;
    if (key.is_delay()) {
        series.name = delay_name(found->message, signal);
        series.unit = std::string("s");
    } else {
        series.name = series_name(found->message, signal->name);
        series.unit = signal->unit;
        series.value_names = value_names_of(signal->signal, signal->value_descriptions);
    }
    name_source(series, found->message);
    outline.frames = found->frames.size();
    return outline;
}

}  // namespace trovoplotter
