// Finding the visible part of a series by binary search.
#include <trovoplotter/core/plot/visible_slice.hpp>

#include <algorithm>

namespace trovoplotter {

PointRange visible_slice(std::span<const SeriesPoint> points, double x0, double x1) {
    if (!(x1 > x0) || points.empty()) return {};
    const auto before = std::partition_point(points.begin(), points.end(),
                                             [x0](const SeriesPoint& p) { return p.time < x0; });
    const auto through = std::partition_point(before, points.end(),
                                              [x1](const SeriesPoint& p) { return p.time <= x1; });
    const auto below = static_cast<std::size_t>(before - points.begin());
    const auto upto = static_cast<std::size_t>(through - points.begin());
    return {below == 0 ? 0 : below - 1, std::min(upto + 1, points.size())};
}

}  // namespace trovoplotter
