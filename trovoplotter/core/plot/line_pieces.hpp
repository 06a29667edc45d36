// Breaking a drawn line where consecutive points lie unusually far apart in time, so that no
// straight line suggests values across a hole in the data.
#pragma once

#include <trovoplotter/core/series/series_point.hpp>
#include <trovoplotter/core/plot/visible_slice.hpp>

#include <span>
#include <vector>

namespace trovoplotter {

// The larger of the series' gap threshold and 1.5 column spans, a NaN operand ignored: a step
// within one and a half columns never breaks the line, since thinning alone can make it.
double effective_gap_threshold(double gap_threshold, double column_span);

// Consecutive pieces covering all of `points`: a new piece starts before every point whose time
// exceeds the previous point's time by strictly more than the threshold. A NaN step never breaks.
// No pieces for no points.
std::vector<PointRange> break_into_pieces(std::span<const SeriesPoint> points, double threshold);

}  // namespace trovoplotter
