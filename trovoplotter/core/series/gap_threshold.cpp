// The time step above which a series' drawn line is broken: ten times its typical step.
#include <trovoplotter/core/series/gap_threshold.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace trovoplotter {

namespace {

constexpr double gap_factor = 10.0;
constexpr double gap_floor = std::numeric_limits<double>::min();  // smallest positive normal

// Maps a double to an unsigned integer whose order is the IEEE 754 total order: negative NaN,
// negative infinity, ..., -0, +0, ..., positive infinity, positive NaN.
constexpr std::uint64_t total_order_key(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    constexpr std::uint64_t sign = std::uint64_t{1} << 63;
    return (bits & sign) ? ~bits : bits | sign;
}

constexpr double from_total_order_key(std::uint64_t key) {
    constexpr std::uint64_t sign = std::uint64_t{1} << 63;
    return std::bit_cast<double>((key & sign) ? key & ~sign : ~key);
}

}  // namespace

double compute_gap_threshold(std::span<const SeriesPoint> points) {
    if (points.size() < 2) return std::numeric_limits<double>::infinity();

    // Steps are not made absolute: out-of-order points give negative steps.
    std::vector<std::uint64_t> steps(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        steps[i] = total_order_key(points[i + 1].time - points[i].time);
    }
    // Equal keys are equal bit patterns, so selecting the element a stable sort would put at
    // this index gives the same value as sorting, in linear time.
    // Index (n - 1) div 2 over the n - 1 steps of n points: the upper median for an even count.
    const std::size_t median_index = (points.size() - 1) / 2;
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(median_index), steps.end());
    const double median = from_total_order_key(steps[median_index]);

    const double threshold = median * gap_factor;
    if (std::isnan(threshold)) return gap_floor;
    return std::max(threshold, gap_floor);
}

}  // namespace trovoplotter
