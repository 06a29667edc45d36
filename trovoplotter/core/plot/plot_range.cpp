// Keeping the time range on the data, with live follow.
#include <trovoplotter/core/plot/plot_range.hpp>

#include <cmath>

namespace trovoplotter {

std::optional<TimeRange> corrected_range(double x0, double x1, double newest, std::optional<double> previous_newest,
                                         bool live) {
    if (!std::isfinite(newest)) return std::nullopt;
    const double width = x1 - x0;
    TimeRange range;
    if (width >= newest) {
        range = {0.0, newest};
    } else {
        double a = x0;
        double b = x1;
        // A view whose right edge was at the previous newest time (within a thousandth of its
        // width) keeps following the data.
        if (live && (!previous_newest || b >= *previous_newest - 0.001 * width)) {
            a = newest - width;
            b = newest;
        }
        if (a < 0.0) b = width;
        range = b > newest ? TimeRange{newest - width, newest} : TimeRange{std::fmax(0.0, a), b};
    }
    if (range.x0 == x0 && range.x1 == x1) return std::nullopt;
    return range;
}

}  // namespace trovoplotter
