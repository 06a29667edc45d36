// The time step above which a series' drawn line is broken: ten times its typical step.
#pragma once

#include <trovoplotter/core/series/series_point.hpp>

#include <span>

namespace trovoplotter {

// Ten times the (upper) median time step, floored at the smallest normal double; infinite for
// fewer than two points.
double compute_gap_threshold(std::span<const SeriesPoint> points);

}  // namespace trovoplotter
