// The median time step of a series found while its points are made, in one pass with them: each
// step is counted against a bracket guessed beforehand from a sample, and only the few strictly
// inside it are kept for the final selection. A bad guess costs another pass over the points,
// never a different answer.
#pragma once

#include <trovoplotter/core/series/series_point.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace trovoplotter {

// Steps counted below, at and above a bracket [low, high]. Low and high are numbers other than
// zero, so that comparing doubles places every step but NaN as the total order does.
struct StepTally {
    double low = 0.0;
    double high = 0.0;
    std::size_t below = 0;
    std::size_t at_low = 0;
    std::size_t at_high = 0;  // only when high != low
    std::size_t above = 0;
    std::size_t unordered = 0;  // NaN steps: the answer is then left to a plain selection
    std::vector<std::int64_t> inside;  // total-order keys of the steps strictly inside
};

class StepMedianFinder {
public:
    // `sample`: steps expected to be like the ones to come (for instance those of the frames the
    // points are made from), in any order; with too few of them the finder waits for the points.
    explicit StepMedianFinder(std::vector<double> sample);

    // Counts the steps between consecutive points of `run`. Runs follow one another and overlap by
    // one point, so that every step of the series is counted once.
    void count(std::span<const SeriesPoint> run);

    // The step at median_step_index(points.size()) of all steps of `points` in the total order;
    // `points` are the points whose steps were counted, at least two of them.
    double median(std::span<const SeriesPoint> points) const;

private:
    bool bracketed_ = false;
    StepTally tally_;
};

// Up to `count` steps spread over a series of `steps` steps, step_at(i) giving step i: a sample
// to guess a bracket from. Positions are spread evenly with a jitter, so that a pattern that
// repeats every few steps is not sampled at one phase only.
template <class StepAt>
std::vector<double> sample_steps(std::size_t steps, std::size_t count, StepAt step_at) {
    std::vector<double> sample;
    if (steps == 0 || count == 0) return sample;
    const std::size_t stride = steps / count;
    if (stride == 0) {
        sample.reserve(steps);
        for (std::size_t i = 0; i < steps; ++i) sample.push_back(step_at(i));
        return sample;
    }
    sample.reserve(count);
    std::uint64_t jitter = 0x9E3779B97F4A7C15u;
    for (std::size_t k = 0; k < count; ++k) {
        jitter ^= jitter << 13;
        jitter ^= jitter >> 7;
        jitter ^= jitter << 17;
        sample.push_back(step_at(k * stride + static_cast<std::size_t>(jitter % stride)));
    }
    return sample;
}

// How many steps a bracket is guessed from.
inline constexpr std::size_t step_sample_size = 16384;

// Below this many points a plain selection over all steps takes well under a millisecond: no
// bracket is worth guessing.
inline constexpr std::size_t least_points_for_bracket = std::size_t{1} << 16;

}  // namespace trovoplotter
