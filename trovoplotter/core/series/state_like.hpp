// Whether a series reads as a state (a gear, a mode, a counter of few values) rather than as a
// measurement: such series are drawn as steps, since a line between two states means nothing.
#pragma once

#include <trovoplotter/core/series/series_point.hpp>
#include <trovoplotter/core/series/value_names.hpp>

#include <cstddef>
#include <span>

namespace trovoplotter {

// More distinct values than this and a series of whole numbers is taken for a measurement.
inline constexpr std::size_t state_like_values = 16;

// True when the DBC names some of the signal's values, or when every value is a whole number and
// there are at most `state_like_values` distinct ones. A series without points is not.
bool is_state_like(std::span<const SeriesPoint> points, std::span<const ValueName> value_names);

}  // namespace trovoplotter
