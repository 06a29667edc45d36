// Range arithmetic shared by the plot and the time axis strip.
#include "plot_ranges.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace widgets {

// Decides which ranges can be shown and changes ranges under that rule. zoom_range and shift_range
// work out both new ends first and leave the old ones alone if usable_range refuses them, while
// widen opens a refused range up. The least span grows with the values: around 1e9 it is 0.001.
bool usable_range(double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return false;
    const double span = hi - lo;
    return std::isfinite(span) && span >= std::max(std::fabs(lo), std::fabs(hi)) * 1e-12 &&
           span >= std::numeric_limits<double>::min() * 1e6;
}

void widen(double& lo, double& hi, double margin_fraction) {
    if (hi > lo) {
        const double margin = (hi - lo) * margin_fraction;
        if (std::isfinite(lo - margin) && std::isfinite(hi + margin)) {
            lo -= margin;
            hi += margin;
        }
    }
    if (!usable_range(lo, hi)) {
        // Coinciding extents get 5% of their value on each side, at least 0.5: 100 becomes 95 to
        // 105, and 0 becomes -0.5 to 0.5.
        const double half = std::max(std::fabs(lo) * 0.05, 0.5);
        lo -= half;
        hi += half;
    }
}

void zoom_range(double& lo, double& hi, double centre, double factor) {
    // `centre` keeps its relative place: 0 to 10 zoomed by 0.5 around 2 gives 1 to 6.
    const double new_lo = centre - (centre - lo) * factor;
    const double new_hi = centre + (hi - centre) * factor;
    if (usable_range(new_lo, new_hi)) {
        lo = new_lo;
        hi = new_hi;
    }
}

void shift_range(double& lo, double& hi, double by) {
    if (usable_range(lo + by, hi + by)) {
        lo += by;
        hi += by;
    }
}

// One notch out (-1) gives 1.25, which exactly undoes one in.
double wheel_zoom_factor(float wheel) { return std::pow(0.8, static_cast<double>(wheel)); }

}  // namespace widgets
