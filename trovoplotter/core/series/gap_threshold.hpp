// The time step above which a series' drawn line is broken: ten times its typical step.
#pragma once

#include <trovoplotter/core/series/series_point.hpp>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace trovoplotter {

// Ten times the (upper) median time step, floored at the smallest normal double; infinite for
// fewer than two points.
double compute_gap_threshold(std::span<const SeriesPoint> points);

// The threshold of a series whose median step is `median_step`: ten times it, floored (also when
// it is NaN).
double gap_threshold_of_median(double median_step);

// Where the median step lies among the steps of `point_count` points sorted in the total order:
// index (n - 1) div 2, the upper middle for an even number of steps.
constexpr std::size_t median_step_index(std::size_t point_count) { return (point_count - 1) / 2; }

// Maps a double to a signed integer whose order is the IEEE 754 total order: negative NaN,
// negative infinity, ..., -0, +0, ..., positive infinity, positive NaN. Equal keys are equal bit
// patterns, so any selection by key gives what a stable sort would put at that place.
constexpr std::int64_t total_order_key(double value) {
    const auto bits = std::bit_cast<std::int64_t>(value);
    // Negative values count down: all bits but the sign flipped.
    return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

constexpr double from_total_order_key(std::int64_t key) {
    return std::bit_cast<double>(key ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(key >> 63) >> 1));
}

// The median step of the points by a plain selection over all their steps (n >= 2).
double median_step_by_selection(std::span<const SeriesPoint> points);

}  // namespace trovoplotter
