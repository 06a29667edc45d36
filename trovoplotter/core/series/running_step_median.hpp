// The median time step of a series that keeps growing, kept up to date step by step: two heaps
// split the steps at the median, so that a new step costs a logarithmic push, whatever the
// series' length.
#pragma once

#include <trovoplotter/core/series/series_point.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace trovoplotter {

class RunningStepMedian {
public:
    // The steps of these points, split in linear time.
    static RunningStepMedian of(std::span<const SeriesPoint> points);

    void add(double step);

    // The step at median_step_index(steps + 1) of all steps in the total order; none without steps.
    std::optional<double> median() const;
    std::size_t steps() const { return lower_.size() + upper_.size(); }

private:
    // Total-order keys: lower_ is a max-heap of the smallest steps, below the median's place;
    // upper_ a min-heap of the others, whose smallest is the median.
    std::vector<std::int64_t> lower_;
    std::vector<std::int64_t> upper_;
};

}  // namespace trovoplotter
