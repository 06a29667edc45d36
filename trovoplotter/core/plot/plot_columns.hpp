// The horizontal resolution of a plot: how many columns its data area has and how much time one
// column spans. Thinning keeps two points per column; line breaking widens its threshold to 1.5
// columns.
#pragma once

#include <cstdint>

namespace trovoplotter {

// The data-area width in points, rounded down to a whole number (0 when negative or NaN, the
// largest 64-bit value when too large), and at least 1.
std::uint64_t column_count(double width);

// (x1 - x0) / columns.
double column_span(double x0, double x1, std::uint64_t columns);

}  // namespace trovoplotter
