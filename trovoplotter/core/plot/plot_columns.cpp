// Column count and span of a plot's data area.
#include <trovoplotter/core/plot/plot_columns.hpp>

#include <cmath>
#include <limits>

namespace trovoplotter {

std::uint64_t column_count(double width) {
    constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t columns = 0;
    if (width >= 18446744073709551616.0) {  // 2^64: the first value that no longer fits
        columns = largest;
    } else if (width > 0.0) {
        columns = static_cast<std::uint64_t>(std::floor(width));
    }
    return columns == 0 ? 1 : columns;
}

double column_span(double x0, double x1, std::uint64_t columns) {
    return (x1 - x0) / static_cast<double>(columns);
}

}  // namespace trovoplotter
