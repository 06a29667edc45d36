// Signal value and frame delay series: where payload bits become physical values.
#include <trovoplotter/core/series/signal.hpp>

#include <trovoplotter/core/series/gap_threshold.hpp>
#include <trovoplotter/core/series/signal_bits.hpp>

#include <utility>

namespace trovoplotter {

namespace {

// The definition of the signal a node names and its message's frames, both from the data set.
struct SignalFrames {
    const trovo::SignalMetadata& signal;
    const trovo::FrameSequence& frames;
};

std::optional<SignalFrames> find_signal_frames(const trovo::DataSet& data, NodeId signal_node) {
    const auto message = data.metadata.find(signal_node.message_key());
    if (message == data.metadata.end()) return std::nullopt;
    if (signal_node.signal_index() >= message->second.signals.size()) return std::nullopt;
    const auto frames = data.frames.find(signal_node.message_key());
    if (frames == data.frames.end()) return std::nullopt;
    return SignalFrames{message->second.signals[signal_node.signal_index()], frames->second};
}

// The per-frame loop, instantiated per byte order and signedness so that its body holds only
// the shifts, the mask, the conversion, the multiply and the add (and the append, whose capacity
// check never fails after the reserve).
template <bool BigEndian, bool Signed>
void fill_values(const trovo::FrameSequence& frames, const RawExtraction& extraction, double factor,
                 double offset, std::vector<SeriesPoint>& points) {
    const unsigned right = extraction.right_shift;
    const unsigned left = extraction.left_shift;
    const std::uint64_t mask = extraction.mask;
    for (const trovo::CanFrame& frame : frames) {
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

void append_values(const trovo::FrameSequence& frames, const dbc::Signal& signal, std::vector<SeriesPoint>& points) {
    const RawExtraction extraction = raw_extraction(signal);
    const double factor = signal.factor;
    const double offset = signal.offset;
    if (extraction.big_endian) {
        if (extraction.is_signed) fill_values<true, true>(frames, extraction, factor, offset, points);
        else fill_values<true, false>(frames, extraction, factor, offset, points);
    } else {
        if (extraction.is_signed) fill_values<false, true>(frames, extraction, factor, offset, points);
        else fill_values<false, false>(frames, extraction, factor, offset, points);
    }
}

std::optional<SignalSeries> compute_signal(const trovo::DataSet& data, NodeId signal_node) {
    const std::optional<SignalFrames> found = find_signal_frames(data, signal_node);
    if (!found) return std::nullopt;

    // Reserved, not sized: sizing would write every fresh page twice.
    std::vector<SeriesPoint> points;
    points.reserve(found->frames.size());
    append_values(found->frames, found->signal.signal, points);
    return finished_series(found->signal.name, found->signal.unit, std::move(points),
                           SeriesKey::values_of(signal_node));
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
    return finished_series(found->signal.name + " \u0394t", std::string("s"), std::move(points),
                           SeriesKey::delay_of(signal_node));
}

std::optional<SignalSeries> compute_series(const trovo::DataSet& data, SeriesKey key) {
    if (!key.names_signal()) return std::nullopt;
    const NodeId signal_node = NodeId::signal(key.message_key(), key.signal_index());
    return key.is_delay() ? compute_delay_signal(data, signal_node) : compute_signal(data, signal_node);
}

}  // namespace trovoplotter
