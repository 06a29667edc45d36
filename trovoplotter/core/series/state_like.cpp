// Telling states from measurements by their values.
#include <trovoplotter/core/series/state_like.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace trovoplotter {

bool is_state_like(std::span<const SeriesPoint> points, std::span<const ValueName> value_names) {
    if (points.empty()) return false;
    if (!value_names.empty()) return true;
    // Most measurements leave at their first fraction; a state signal is read to its end, which is
    // cheap next to computing its points.
    std::array<double, state_like_values> seen{};
    std::size_t distinct = 0;
    for (const SeriesPoint& point : points) {
        const double value = point.value;
        if (!std::isfinite(value) || value != std::trunc(value)) return false;
        if (std::find(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(distinct), value) !=
            seen.begin() + static_cast<std::ptrdiff_t>(distinct)) {
            continue;
        }
        if (distinct == seen.size()) return false;
        seen[distinct++] = value;
    }
    return true;
}

}  // namespace trovoplotter
