// The time step above which a series' drawn line is broken: ten times its typical step.
#include <trovoplotter/core/series/gap_threshold.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <vector>

namespace trovoplotter {

namespace {

constexpr double gap_factor = 10.0;
constexpr double gap_floor = std::numeric_limits<double>::min();  // smallest positive normal

}  // namespace

double gap_threshold_of_median(double median_step) {
    const double threshold = median_step * gap_factor;
    if (std::isnan(threshold)) return gap_floor;
    return std::max(threshold, gap_floor);
}

double median_step_by_selection(std::span<const SeriesPoint> points) {
    assert(points.size() >= 2);
    // Steps are not made absolute: out-of-order points give negative steps.
    std::vector<std::int64_t> steps(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        steps[i] = total_order_key(points[i + 1].time - points[i].time);
    }
    const std::size_t median_index = median_step_index(points.size());
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(median_index), steps.end());
    return from_total_order_key(steps[median_index]);
}

double compute_gap_threshold(std::span<const SeriesPoint> points) {
    if (points.size() < 2) return std::numeric_limits<double>::infinity();
    return gap_threshold_of_median(median_step_by_selection(points));
}

}  // namespace trovoplotter
