// Series points for the tests of thinning and its index: bit-exact comparison and random series
// with the awkward cases made common.
#pragma once

#include <trovoplotter/core/series/series_point.hpp>
#include <trovoplotter/core/series/thinning_index.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace trovoplotter::testing {

inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf = std::numeric_limits<double>::infinity();

// Bit-exact comparison, so that NaN values, -0.0 and "which of two equal points" are all checked.
inline ::testing::AssertionResult same_points(const std::vector<SeriesPoint>& actual, const std::vector<SeriesPoint>& expected) {
    const auto same = [](const SeriesPoint& a, const SeriesPoint& b) {
        return std::bit_cast<std::uint64_t>(a.time) == std::bit_cast<std::uint64_t>(b.time) &&
               std::bit_cast<std::uint64_t>(a.value) == std::bit_cast<std::uint64_t>(b.value);
    };
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        if (!same(actual[i], expected[i])) {
            return ::testing::AssertionFailure() << "point " << i << " is (" << actual[i].time << ", " << actual[i].value
                                               << "), expected (" << expected[i].time << ", " << expected[i].value << ")";
        }
    }
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure() << actual.size() << " points, expected " << expected.size();
    }
    return ::testing::AssertionSuccess();
}

// Bit-exact comparison of two indexes, level by level.
inline bool same_thinning_index(const ThinningIndex& a, const ThinningIndex& b) {
    const auto same_bytes = [](const auto& x, const auto& y) {
        return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof x[0]) == 0);
    };
    if (a.point_count != b.point_count || a.levels.size() != b.levels.size()) return false;
    if (!same_bytes(a.block_start_times, b.block_start_times)) return false;
    for (std::size_t level = 0; level < a.levels.size(); ++level) {
        if (a.levels[level].block_size != b.levels[level].block_size) return false;
        if (!same_bytes(a.levels[level].blocks, b.levels[level].blocks)) return false;
    }
    return true;
}

// Random series with the awkward parts made common: runs of equal times, a handful of distinct
// values (so ties are frequent), NaN runs and both zeros.
inline std::vector<SeriesPoint> random_series(std::mt19937_64& rng, std::size_t n) {
    std::vector<SeriesPoint> points(n);
    std::uniform_int_distribution<int> pick(0, 99);
    const bool few_values = pick(rng) < 50;
    const int nan_share = pick(rng) < 30 ? pick(rng) : 0;
    double time = std::uniform_real_distribution<double>(-50.0, 50.0)(rng);
    for (SeriesPoint& p : points) {
        const int step = pick(rng);
        if (step >= 20) time += step < 97 ? 0.01 * (step - 10) : 3.0;  // equal times 1 in 5, rare holes
        p.time = time;
        if (pick(rng) < nan_share) {
            p.value = nan;
        } else if (few_values) {
            static constexpr double values[] = {-1.0, -0.0, 0.0, 1.0, 2.5};
            p.value = values[pick(rng) % 5];
        } else {
            p.value = std::normal_distribution<double>(0.0, 100.0)(rng);
        }
    }
    return points;
}

}  // namespace trovoplotter::testing
