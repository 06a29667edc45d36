// The median step found in one pass with the points, and kept while a series grows: both must give
// what a plain selection over all steps gives, and a grown thinning index what a fresh build gives.
#include <trovoplotter/core/testing/point_fixture.hpp>

#include <trovoplotter/core/series/gap_threshold.hpp>
#include <trovoplotter/core/series/running_step_median.hpp>
#include <trovoplotter/core/series/step_median.hpp>
#include <trovoplotter/core/series/thinning_index.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace trovoplotter {
namespace {

using testing::inf;
using testing::nan;

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Times made by adding step_at(i) for i = 0, 1, ...
std::vector<SeriesPoint> points_with_steps(std::size_t n, const std::function<double(std::size_t)>& step_at) {
    std::vector<SeriesPoint> points(n);
    double time = 1000.0;
    for (std::size_t i = 0; i < n; ++i) {
        points[i] = {time, 0.0};
        time += step_at(i);
    }
    return points;
}

// The finder fed as compute_signal feeds it: a sample to guess from, then runs overlapping by one.
double finder_median(std::span<const SeriesPoint> points, std::vector<double> sample) {
    StepMedianFinder finder(std::move(sample));
    constexpr std::size_t run = 4096;
    for (std::size_t first = 0; first < points.size(); first += run) {
        const std::size_t from = first > 0 ? first - 1 : 0;
        finder.count(points.subspan(from, std::min(points.size(), first + run) - from));
    }
    return finder.median(points);
}

std::vector<double> own_sample(std::span<const SeriesPoint> points) {
    return sample_steps(points.size() - 1, step_sample_size,
                        [&](std::size_t i) { return points[i + 1].time - points[i].time; });
}

TEST(StepMedianFinder, EqualsAPlainSelection) {
    constexpr std::size_t n = least_points_for_bracket + 4321;
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> jitter(-1e-4, 1e-4);
    struct Case {
        const char* what;
        std::function<double(std::size_t)> step_at;
    } const cases[] = {
        {"steady rate with jitter", [&](std::size_t) { return 0.01 + jitter(rng); }},
        {"two rates, half each: the median at their border", [](std::size_t i) { return i % 2 ? 0.001 : 0.01; }},
        {"equal steps only", [](std::size_t) { return 0.005; }},
        {"mostly equal times", [](std::size_t i) { return i % 5 == 0 ? 0.02 : 0.0; }},
        {"negative zero and zero steps", [](std::size_t i) { return i % 3 ? -0.0 : 0.0; }},
        {"falling times", [&](std::size_t) { return -0.01 + jitter(rng); }},
        {"a few NaN steps", [&](std::size_t i) { return i % 9000 == 7 ? nan : 0.01 + jitter(rng); }},
        {"infinite steps above the median", [](std::size_t i) { return i % 4 == 0 ? inf : 0.25; }},
        {"rate changes halfway", [&](std::size_t i) { return (i < n / 2 ? 0.001 : 0.1) + jitter(rng) * 1e-2; }},
    };
    for (const Case& c : cases) {
        const std::vector<SeriesPoint> points = points_with_steps(n, c.step_at);
        const double expected = median_step_by_selection(points);
        EXPECT_EQ(bits(finder_median(points, own_sample(points))), bits(expected)) << c.what;
        // A guess from other steps (a bracket far from the median) costs a pass, not the answer.
        const std::vector<SeriesPoint> other = points_with_steps(n, [](std::size_t i) { return 3.0 + static_cast<double>(i) * 1e-9; });
        EXPECT_EQ(bits(finder_median(points, own_sample(other))), bits(expected)) << c.what << ", misleading guess";
        EXPECT_EQ(bits(finder_median(points, {})), bits(expected)) << c.what << ", no guess";
    }
}

// A series grown by batches of random sizes: after every batch its running median gives the
// threshold of the whole series, and its grown index is the index built afresh.
TEST(GrowingSeries, KeepsThresholdAndIndexOfTheWhole) {
    std::mt19937_64 rng(23);
    const ThinningIndexShape shapes[] = {{2, 2}, {3, 4}, {64, 16}};
    for (int trial = 0; trial < 12; ++trial) {
        const ThinningIndexShape shape = shapes[static_cast<std::size_t>(trial) % std::size(shapes)];
        const std::vector<SeriesPoint> all = testing::random_series(rng, 6000);
        std::size_t size = std::uniform_int_distribution<std::size_t>(0, 3)(rng);
        RunningStepMedian median = RunningStepMedian::of(std::span(all).first(size));
        ThinningIndex index = build_thinning_index(std::span(all).first(size), shape);
        while (size < all.size()) {
            const std::size_t batch = std::uniform_int_distribution<std::size_t>(0, trial % 2 ? 5 : 400)(rng);
            const std::size_t end = std::min(all.size(), size + batch);
            for (std::size_t i = std::max<std::size_t>(size, 1); i < end; ++i) median.add(all[i].time - all[i - 1].time);
            size = end;
            const std::span<const SeriesPoint> points = std::span(all).first(size);
            extend_thinning_index(index, points);

            const std::optional<double> step = median.median();
            const double threshold = step ? gap_threshold_of_median(*step) : inf;
            ASSERT_EQ(bits(threshold), bits(compute_gap_threshold(points))) << "trial " << trial << ", " << size;
            ASSERT_TRUE(testing::same_thinning_index(index, build_thinning_index(points, shape))) << "trial " << trial << ", " << size;
        }
    }
}

}  // namespace
}  // namespace trovoplotter
