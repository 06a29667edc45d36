// Legend texts: a series' name, its value at the time under the pointer and its unit.
#pragma once

#include <trovoplotter/core/series/series_point.hpp>
#include <trovoplotter/core/series/value_names.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace trovoplotter {

// The position of the point nearest in time to `time`, among the first point with time not below
// it and the one before; the earlier when equally near; the first point when `time` lies before
// all points, the last when after. None for no points. Points must be in ascending time.
std::optional<std::size_t> nearest_point(std::span<const SeriesPoint> points, double time);

// A value as legends and the cursor table show it: exactly four decimals.
std::string format_value(double value);

// "name: value [unit]" with the value of the point nearest to the hover time, exactly four
// decimals; "name [unit]" without a hover time or points. No brackets for an empty unit. When the
// value has a name in `value_names`, it follows after a blank ("EngineState: 2.0000 Running").
std::string legend_label(std::string_view name, std::string_view unit, std::span<const SeriesPoint> points,
                         std::optional<double> hover_time, std::span<const ValueName> value_names = {});

}  // namespace trovoplotter
