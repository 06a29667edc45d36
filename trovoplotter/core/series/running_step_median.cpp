// Two heaps around the median step.
#include <trovoplotter/core/series/running_step_median.hpp>

#include <trovoplotter/core/series/gap_threshold.hpp>

#include <algorithm>
#include <functional>

namespace trovoplotter {

namespace {
// The median is step (steps) div 2 of the sorted steps, so the lower heap holds that many.
std::size_t lower_count(std::size_t steps) { return steps / 2; }
}  // namespace

RunningStepMedian RunningStepMedian::of(std::span<const SeriesPoint> points) {
    RunningStepMedian median;
    if (points.size() < 2) return median;
    std::vector<std::int64_t> keys(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) keys[i] = total_order_key(points[i + 1].time - points[i].time);
    const auto split = keys.begin() + static_cast<std::ptrdiff_t>(lower_count(keys.size()));
    std::nth_element(keys.begin(), split, keys.end());
    median.lower_.assign(keys.begin(), split);
    median.upper_.assign(split, keys.end());
    std::make_heap(median.lower_.begin(), median.lower_.end());
    std::make_heap(median.upper_.begin(), median.upper_.end(), std::greater<>());
    return median;
}

void RunningStepMedian::add(double step) {
    const std::int64_t key = total_order_key(step);
    if (!upper_.empty() && key < upper_.front()) {
        lower_.push_back(key);
        std::push_heap(lower_.begin(), lower_.end());
    } else {
        upper_.push_back(key);
        std::push_heap(upper_.begin(), upper_.end(), std::greater<>());
    }
    // One step moved at most one place: at most one key crosses over.
    const std::size_t wanted = lower_count(steps());
    if (lower_.size() > wanted) {
        std::pop_heap(lower_.begin(), lower_.end());
        upper_.push_back(lower_.back());
        lower_.pop_back();
        std::push_heap(upper_.begin(), upper_.end(), std::greater<>());
    } else if (lower_.size() < wanted) {
        std::pop_heap(upper_.begin(), upper_.end(), std::greater<>());
        lower_.push_back(upper_.back());
        upper_.pop_back();
        std::push_heap(lower_.begin(), lower_.end());
    }
}

std::optional<double> RunningStepMedian::median() const {
    if (upper_.empty()) return std::nullopt;
    return from_total_order_key(upper_.front());
}

}  // namespace trovoplotter
