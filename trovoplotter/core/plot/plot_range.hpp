// The rule that keeps a plot's time range on the data: never below 0, never beyond the newest
// time T, exactly [0, T] when wider than T, and, during live capture, moving with the newest data
// while the view's right edge stays at it.
#pragma once

#include <optional>

namespace trovoplotter {

struct TimeRange {
    double x0 = 0.0;
    double x1 = 0.0;
    bool operator==(const TimeRange&) const = default;
};

// The corrected range for the current bounds [x0, x1], given the newest time T (finite), the
// newest time of the previous frame P (none before the first data) and whether live capture runs.
// None when the bounds are already right.
std::optional<TimeRange> corrected_range(double x0, double x1, double newest, std::optional<double> previous_newest,
                                         bool live);

}  // namespace trovoplotter
