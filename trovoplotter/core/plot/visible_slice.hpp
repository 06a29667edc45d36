// The part of a series that a plot's time range shows, with one point beyond each edge so the line
// runs to the border of the plot.
#pragma once

#include <trovoplotter/core/series/series_point.hpp>

#include <cstddef>
#include <span>

namespace trovoplotter {

// Positions [begin, end) in a series' points.
struct PointRange {
    std::size_t begin = 0;
    std::size_t end = 0;

    std::size_t size() const { return end - begin; }
    bool empty() const { return begin == end; }
    bool operator==(const PointRange&) const = default;
};

// For x1 > x0 and a non-empty series: from (number of points with time < x0) - 1, not below 0, to
// (number of points with time <= x1) + 1, not beyond the series. Otherwise empty. Both counts come
// from binary searches, so the points must be in ascending time.
PointRange visible_slice(std::span<const SeriesPoint> points, double x0, double x1);

}  // namespace trovoplotter
