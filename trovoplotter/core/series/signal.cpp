// Signal value and frame delay series: where payload bits become physical values.
#include <trovoplotter/core/series/signal.hpp>

#include <trovoplotter/core/series/gap_threshold.hpp>
#include <trovoplotter/core/series/signal_bits.hpp>

#include <utility>

namespace trovoplotter {

namespace {

// The definition of the signal a node names and its message's frames, both from the data set.
struct SignalFrames {
    const trovo::MessageMetadata& message;
    std::size_t index;  // of the signal in the message's signals
    const trovo::SignalMetadata& signal;
    const trovo::FrameSequence& frames;
};

std::optional<SignalFrames> find_signal_frames(const trovo::DataSet& data, NodeId signal_node) {
    const auto message = data.metadata.find(signal_node.message_key());
    if (message == data.metadata.end()) return std::nullopt;
    if (signal_node.signal_index() >= message->second.signals.size()) return std::nullopt;
    const auto frames = data.frames.find(signal_node.message_key());
    if (frames == data.frames.end()) return std::nullopt;
    return SignalFrames{message->second, signal_node.signal_index(),
                        message->second.signals[signal_node.signal_index()], frames->second};
}

// The raw bits of a signal in a payload, before any sign extension.
std::uint64_t raw_bits(const RawExtraction& extraction, std::uint64_t data) {
    const std::uint64_t payload = extraction.big_endian ? byte_swapped(data) : data;
    return ((payload >> extraction.right_shift) << extraction.left_shift) & extraction.mask;
}

// One link of what decides whether a frame carries a multiplexed signal: the raw value of a
// multiplexor must be one of the values that select the signal (or the next multiplexor down).
struct MultiplexStep {
    RawExtraction multiplexor;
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
        steps.push_back({raw_extraction(*signal), &selection});
    }
    return steps;
}

bool carried(std::span<const MultiplexStep> steps, std::uint64_t data) {
    for (const MultiplexStep& step : steps) {
        if (!step.selection->selects(raw_bits(step.multiplexor, data))) return false;
    }
    return true;
}

// The per-frame loop, instantiated per byte order and signedness so that its body holds only
// the shifts, the mask, the conversion, the multiply and the add (and the append, whose capacity
// check never fails after the reserve). `Carried` skips the frames of other multiplexor values;
// for a signal in every frame it is a constant true and costs nothing.
template <bool BigEndian, bool Signed, class Carried>
void fill_values(const trovo::FrameSequence& frames, const RawExtraction& extraction, double factor,
                 double offset, std::vector<SeriesPoint>& points, Carried carried_by) {
    const unsigned right = extraction.right_shift;
    const unsigned left = extraction.left_shift;
    const std::uint64_t mask = extraction.mask;
    for (const trovo::CanFrame& frame : frames) {
        if (!carried_by(frame.data)) continue;
        const std::uint64_t payload = BigEndian ? byte_swapped(frame.data) : frame.data;
        std::uint64_t raw = ((payload >> right) << left) & mask;
        double converted;
        if constexpr (Signed) {
            if (raw & extraction.sign_bit) raw |= extraction.sign_fill;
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

// Everything derived from the points (gap threshold, thinning index) is computed here, once the
// points are final, so no series leaves without them.
SignalSeries finished_series(std::string name, std::string unit, std::vector<SeriesPoint> points,
                             SeriesKey key) {
    SignalSeries series;
    series.name = std::move(name);
    series.unit = std::move(unit);
    series.gap_threshold = compute_gap_threshold(points);
    series.points = std::move(points);
    series.key = key;
    series.thinning = build_thinning_index(series.points);
    return series;
}

}  // namespace

namespace {

template <class Carried>
void append_values_of(const trovo::FrameSequence& frames, const dbc::Signal& signal, std::vector<SeriesPoint>& points,
                      Carried carried_by) {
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

void append_values(const trovo::FrameSequence& frames, const dbc::Signal& signal, std::vector<SeriesPoint>& points) {
    append_values_of(frames, signal, points, [](std::uint64_t) { return true; });
}

void append_values(const trovo::FrameSequence& frames, std::span<const trovo::SignalMetadata> signals,
                   std::size_t index, std::vector<SeriesPoint>& points) {
    const std::optional<std::vector<MultiplexStep>> steps = multiplex_steps(signals, index);
    if (!steps) return;
    if (steps->empty()) return append_values(frames, signals[index].signal, points);
    append_values_of(frames, signals[index].signal, points,
                     [&steps](std::uint64_t data) { return carried(*steps, data); });
}

std::optional<SignalSeries> compute_signal(const trovo::DataSet& data, NodeId signal_node) {
    const std::optional<SignalFrames> found = find_signal_frames(data, signal_node);
    if (!found) return std::nullopt;

    // Reserved, not sized: sizing would write every fresh page twice.
    std::vector<SeriesPoint> points;
    points.reserve(found->frames.size());
    append_values(found->frames, found->message.signals, found->index, points);
    SignalSeries series = finished_series(found->signal.name, found->signal.unit, std::move(points),
                                          SeriesKey::values_of(signal_node));
    series.message = found->message.name;
    series.value_names = value_names_of(found->signal.signal, found->signal.value_descriptions);
    return series;
}

std::optional<SignalSeries> compute_delay_signal(const trovo::DataSet& data, NodeId signal_node) {
    const std::optional<SignalFrames> found = find_signal_frames(data, signal_node);
    if (!found) return std::nullopt;

    const trovo::FrameSequence& frames = found->frames;
    std::vector<SeriesPoint> points;
    if (frames.size() >= 2) {
        points.reserve(frames.size() - 1);
        for (std::size_t i = 1; i < frames.size(); ++i) {
            const double later = frames[i].time;
            points.push_back({later, later - frames[i - 1].time});
        }
    }

    // The unit is constructed, not a literal: GCC 12 reports a false overlap for assigning one.
    SignalSeries series = finished_series(found->signal.name + std::string(delay_name_suffix), std::string("s"),
                                          std::move(points), SeriesKey::delay_of(signal_node));
    series.message = found->message.name;
    return series;
}

std::optional<SignalSeries> compute_series(const trovo::DataSet& data, SeriesKey key) {
    if (!key.names_signal()) return std::nullopt;
    const NodeId signal_node = NodeId::signal(key.message_key(), key.signal_index());
    return key.is_delay() ? compute_delay_signal(data, signal_node) : compute_signal(data, signal_node);
}

}  // namespace trovoplotter
