// Counting steps against a bracket, and selecting the median among the few inside it.
#include <trovoplotter/core/series/step_median.hpp>

#include <trovoplotter/core/series/gap_threshold.hpp>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>
#include <utility>

namespace trovoplotter {

namespace {

// Fewer sampled steps than this say too little about where the median lies.
constexpr std::size_t least_sample = 1024;

// The median of n sampled steps lies within a few standard deviations (sqrt(n) / 2 places) of
// the series' median: the bracket reaches that far on either side.
std::size_t bracket_half_width(std::size_t sample_size) {
    return 2 * static_cast<std::size_t>(std::sqrt(static_cast<double>(sample_size))) + 1;
}

// Sets the tally's bracket around the sample's median; false when the sample says nothing useful.
bool bracket_from(std::vector<double> sample, StepTally& tally) {
    if (sample.size() < least_sample) return false;
    std::vector<std::int64_t> keys(sample.size());
    std::transform(sample.begin(), sample.end(), keys.begin(), total_order_key);
    const std::size_t middle = sample.size() / 2;
    const std::size_t reach = bracket_half_width(sample.size());
    const std::size_t low_rank = middle > reach ? middle - reach : 0;
    const std::size_t high_rank = std::min(sample.size() - 1, middle + reach);
    const auto at = [&](std::size_t rank) { return keys.begin() + static_cast<std::ptrdiff_t>(rank); };
    std::nth_element(keys.begin(), at(high_rank), keys.end());
    std::nth_element(keys.begin(), at(low_rank), at(high_rank));
    double low = from_total_order_key(keys[low_rank]);
    double high = from_total_order_key(keys[high_rank]);
    if (std::isnan(low) || std::isnan(high)) return false;
    // Zeros of either sign go strictly inside, where their keys tell -0 from +0.
    constexpr double tiny = std::numeric_limits<double>::denorm_min();
    if (low == 0.0) low = -tiny;
    if (high == 0.0) high = tiny;
    tally = StepTally{};
    tally.low = low;
    tally.high = high;
    return true;
}

// How the steps of a run lie against the bracket.
struct RunCounts {
    std::size_t below = 0;
    std::size_t at_low = 0;
    std::size_t at_high = 0;
    std::size_t above = 0;
};

using Quad = double __attribute__((vector_size(32)));
using QuadCount = long long __attribute__((vector_size(32)));

// The counts for the steps between points p[0..steps]. Four steps at a time: the times of four
// neighbouring points come from two loads of two points each (in the order 0, 2, 1, 3), the same
// one point further on gives the later times, and a comparison yields -1 where it holds, which is
// subtracted. Built for AVX2 where the processor has it.
__attribute__((target_clones("avx2", "default")))
RunCounts count_run(const SeriesPoint* p, std::size_t steps, double low_value, double high_value) {
    const Quad low{low_value, low_value, low_value, low_value};
    const Quad high{high_value, high_value, high_value, high_value};
    QuadCount below{}, at_low{}, at_high{}, above{};
    std::size_t i = 0;
    for (; i + 4 <= steps; i += 4) {
        Quad a, b, c, d;
        std::memcpy(&a, p + i, sizeof a);
        std::memcpy(&b, p + i + 2, sizeof b);
        std::memcpy(&c, p + i + 1, sizeof c);
        std::memcpy(&d, p + i + 3, sizeof d);
        const Quad step = __builtin_shufflevector(c, d, 0, 4, 2, 6) - __builtin_shufflevector(a, b, 0, 4, 2, 6);
        below -= step < low;
        at_low -= step == low;
        at_high -= step == high;
        above -= step > high;
    }
    const auto sum = [](const QuadCount& v) { return static_cast<std::size_t>(v[0] + v[1] + v[2] + v[3]); };
    RunCounts counts{sum(below), sum(at_low), sum(at_high), sum(above)};
    for (; i < steps; ++i) {
        const double step = p[i + 1].time - p[i].time;
        counts.below += step < low_value;
        counts.at_low += step == low_value;
        counts.at_high += step == high_value;
        counts.above += step > high_value;
    }
    return counts;
}

// Counts the steps of `run` against the bracket. A step is below, at low, strictly inside, at high
// or above, or NaN, so the NaN steps are what the others leave over.
void count_into(StepTally& tally, std::span<const SeriesPoint> run) {
    if (run.size() < 2) return;
    const std::size_t steps = run.size() - 1;
    const bool single = tally.low == tally.high;
    RunCounts counts = count_run(run.data(), steps, tally.low, tally.high);
    if (single) counts.at_high = 0;
    std::size_t placed = counts.below + counts.at_low + counts.at_high + counts.above;
    if (placed != steps && !single) {
        // The few steps inside are picked out by a second look at the run, still in the cache.
        const std::size_t before = tally.inside.size();
        for (std::size_t i = 0; i < steps; ++i) {
            const double step = run[i + 1].time - run[i].time;
            if (step > tally.low && step < tally.high) tally.inside.push_back(total_order_key(step));
        }
        placed += tally.inside.size() - before;
    }
    tally.below += counts.below;
    tally.at_low += counts.at_low;
    tally.at_high += counts.at_high;
    tally.above += counts.above;
    tally.unordered += steps - placed;
}

// The step at `index` of the counted steps in the total order, when the bracket holds it.
bool median_of(const StepTally& tally, std::size_t index, double& median) {
    if (tally.unordered != 0 || index < tally.below) return false;
    index -= tally.below;
    if (index < tally.at_low) {
        median = tally.low;
        return true;
    }
    index -= tally.at_low;
    if (tally.low == tally.high) return false;
    if (index < tally.inside.size()) {
        std::vector<std::int64_t> inside = tally.inside;
        const auto nth = inside.begin() + static_cast<std::ptrdiff_t>(index);
        std::nth_element(inside.begin(), nth, inside.end());
        median = from_total_order_key(*nth);
        return true;
    }
    index -= tally.inside.size();
    if (index < tally.at_high) {
        median = tally.high;
        return true;
    }
    return false;
}

}  // namespace

StepMedianFinder::StepMedianFinder(std::vector<double> sample) {
    bracketed_ = bracket_from(std::move(sample), tally_);
}

void StepMedianFinder::count(std::span<const SeriesPoint> run) {
    if (bracketed_) count_into(tally_, run);
}

double StepMedianFinder::median(std::span<const SeriesPoint> points) const {
    const std::size_t index = median_step_index(points.size());
    double median = 0.0;
    if (bracketed_ && median_of(tally_, index, median)) return median;
    if (points.size() >= least_points_for_bracket) {
        // The guess missed (or there was none): a bracket from the points' own steps, and one
        // more pass over them.
        StepTally tally;
        const auto step_at = [&](std::size_t i) { return points[i + 1].time - points[i].time; };
        if (bracket_from(sample_steps(points.size() - 1, step_sample_size, step_at), tally)) {
            count_into(tally, points);
            if (median_of(tally, index, median)) return median;
        }
    }
    return median_step_by_selection(points);
}

}  // namespace trovoplotter
