// Where an axis puts its ticks and what their labels say: steps of 1, 2 or 5 times a power of ten,
// the smallest such step whose labels do not overlap.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace widgets {

struct PlotTick {
    double value = 0.0;
    double offset = 0.0;     // from the low end of the range along the axis, in points
    std::string label;
    double label_lo = 0.0;   // the label's extent along the axis, in the same offsets
    double label_hi = 0.0;
};

struct TickLayout {
    double length = 0.0;     // of the axis, in points
    // Labels are moved inside [label_min, label_max] (offsets along the axis) when they would stick out.
    double label_min = 0.0;
    double label_max = 0.0;
    bool horizontal = true;  // labels side by side (their width counts) or stacked (their height counts)
    double text_height = 13.0;
    double gap = 8.0;        // least free space between neighbouring labels
};

using TextWidthFn = std::function<double(std::string_view)>;

// Ticks for the range [lo, hi] in ascending value; empty when the range is empty or not finite.
std::vector<PlotTick> compute_ticks(double lo, double hi, const TickLayout& layout, const TextWidthFn& text_width);

// The label of `value` on an axis whose step is m x 10^exponent, for values up to `max_abs` in
// magnitude: fixed-point with as many decimals as the step needs, or scientific notation for very
// large or very small numbers.
std::string format_tick(double value, int exponent, double max_abs);

}  // namespace widgets
