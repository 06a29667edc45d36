// One value of a signal, by the plots' own per-frame conversion.
#include <trovoplotter/core/frames/signal_value.hpp>

#include <trovoplotter/core/series/signal.hpp>

namespace trovoplotter {

// Computes a single signal value by packing the bytes into a sequence of one frame, describing it
// with one signal's metadata and running append_values over both. The result is none when that
// appends no point.
std::optional<double> signal_value(const BytesAt& frame, const dbc::Signal& signal) {
    trovo::CanFrame stored{frame.time, 0, 0, 0, trovo::FrameFlags::None, 0};
    trovo::PayloadBytes store;
    trovo::set_payload(stored, frame.bytes, store);
    trovo::SignalMetadata metadata;
    metadata.signal = signal;
    SeriesArray<SeriesPoint> points;
    append_values({&stored, 1}, store.empty() ? nullptr : &store, {&metadata, 1}, 0, points);
    if (points.empty()) return std::nullopt;
    return points.front().value;
}

}  // namespace trovoplotter
