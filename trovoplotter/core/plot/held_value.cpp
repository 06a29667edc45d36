// Reading a series at a time, and writing what was read.
#include <trovoplotter/core/plot/held_value.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trovoplotter {

// Looks up the sample in force at a time and turns it into text. The binary search needs points in
// ascending time and finds the first one later than the time, so the point before it is the
// answer; with equal times the last one wins.
std::optional<HeldValue> held_value(const SignalSeries& series, double time) {
    if (std::isnan(time)) return std::nullopt;
    const auto after =
        std::partition_point(series.points.begin(), series.points.end(),
                             [time](const SeriesPoint& p) { return p.time <= time; });
    if (after == series.points.begin()) return std::nullopt;
    const SeriesPoint& point = *(after - 1);
    // Strictly greater: with a threshold of 2, a sample exactly 2 old is still fresh.
    return HeldValue{point.time, point.value, time - point.time > series.gap_threshold};
}

std::string format_value(double value) {
    char text[352];  // "%.4f" of the largest double needs 309 digits and the decimals
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

std::string format_held_value(const std::optional<HeldValue>& held,
                              std::span<const ValueName> names) {
    if (!held) return std::string(no_value);
    std::string text = format_value(held->value);
    // The name is looked up by the unrounded value, not by the four decimals shown.
    if (const std::string* name = find_value_name(names, held->value)) {
        text += ' ';
        text += *name;
    }
    if (held->stale) text += " (stale)";
    return text;
}

}  // namespace trovoplotter
