// Line breaking at gaps.
#include <trovoplotter/core/plot/line_pieces.hpp>

#include <cmath>

namespace trovoplotter {

// Splits a series into index ranges to be drawn as separate lines, using a threshold that is never
// narrower than 1.5 columns.
double effective_gap_threshold(double gap_threshold, double column_span) {
    return std::fmax(gap_threshold, 1.5 * column_span);
}

std::vector<PointRange> break_into_pieces(std::span<const SeriesPoint> points, double threshold) {
    std::vector<PointRange> pieces;
    if (points.empty()) return pieces;
    std::size_t start = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        // Ranges exclude their end: times 0, 1, 2, 10, 11 with threshold 3 give {0, 3} and {3, 5}.
        if (points[i].time - points[i - 1].time > threshold) {
            pieces.push_back({start, i});
            start = i;
        }
    }
    pieces.push_back({start, points.size()});
    return pieces;
}

}  // namespace trovoplotter
