// Thinning to two points per column, plainly and with the thinning index.
#include <trovoplotter/core/thinning.hpp>

#include <algorithm>

namespace trovoplotter {

namespace {

// True when the slice is short enough to draw unthinned: size <= 2 x columns, without overflowing
// for huge column counts.
bool fits_unthinned(std::size_t size, std::uint64_t columns) {
    return size - size / 2 <= columns;
}

double column_edge(double x0, double span, std::uint64_t column) {
    return x0 + static_cast<double>(column + 1) * span;
}

void emit_extremes(std::vector<SeriesPoint>& out, const SeriesPoint& low, const SeriesPoint& high) {
    if (high.time < low.time) {
        out.push_back(high);
        out.push_back(low);
    } else {
        out.push_back(low);
        out.push_back(high);
    }
}

// Narrows down where a column starting at `first` (a point below the edge) ends: returns
// [below, beyond] with points[below] below the edge and beyond == end or points[beyond] not below.
// Starts from a guess and widens by doubling steps in the direction the guess was wrong.
template <class BelowEdge>
PointRange bracket_column_end(std::span<const SeriesPoint> points, std::size_t first, std::size_t end,
                              std::size_t guess, const BelowEdge& below_edge) {
    std::size_t below = first;
    std::size_t beyond = end;
    const std::size_t probe = guess < end - first ? first + guess : end;
    if (probe < end && !below_edge(points[probe])) {
        beyond = probe;
        for (std::size_t step = 1; beyond - below > 1; step *= 2) {
            const std::size_t back = beyond - below > step ? beyond - step : below;
            if (back == below) break;
            if (below_edge(points[back])) {
                below = back;
                break;
            }
            beyond = back;
        }
        return {below, beyond};
    }
    if (probe > below && probe < end) below = probe;
    for (std::size_t step = 1;; step *= 2) {
        const std::size_t ahead = end - below > step ? below + step : end;
        if (ahead == end) break;
        if (!below_edge(points[ahead])) {
            beyond = ahead;
            break;
        }
        below = ahead;
    }
    return {below, beyond};
}

}  // namespace

std::vector<SeriesPoint> thin_plain(std::span<const SeriesPoint> slice, double x0, double span,
                                    std::uint64_t columns) {
    if (fits_unthinned(slice.size(), columns)) return {slice.begin(), slice.end()};
    std::vector<SeriesPoint> out;
    std::size_t next = 0;
    for (std::uint64_t column = 0; column < columns && next < slice.size(); ++column) {
        const double edge = column_edge(x0, span, column);
        if (!(slice[next].time < edge)) continue;
        std::size_t low = next;
        std::size_t high = next;
        for (++next; next < slice.size() && slice[next].time < edge; ++next) {
            if (replaces_min(slice[next].value, slice[low].value)) low = next;
            if (replaces_max(slice[next].value, slice[high].value)) high = next;
        }
        emit_extremes(out, slice[low], slice[high]);
    }
    return out;
}

std::vector<SeriesPoint> thin_indexed(std::span<const SeriesPoint> points, const ThinningIndex& index,
                                      PointRange slice, double x0, double span, std::uint64_t columns) {
    if (fits_unthinned(slice.size(), columns)) return {points.begin() + slice.begin, points.begin() + slice.end};
    std::vector<SeriesPoint> out;
    out.reserve(2 * static_cast<std::size_t>(columns));
    // Columns of evenly sampled data hold about as many points as the one before, so the search for
    // a column's end starts there and widens only as far as it must: a few cache lines per column
    // instead of a bisection over the whole slice.
    std::size_t expected = slice.size() / columns;
    std::size_t next = slice.begin;
    for (std::uint64_t column = 0; column < columns && next < slice.end; ++column) {
        const double edge = column_edge(x0, span, column);
        const auto below_edge = [edge](const SeriesPoint& p) { return p.time < edge; };
        if (!below_edge(points[next])) continue;
        const PointRange bracket = bracket_column_end(points, next, slice.end, expected, below_edge);
        const std::size_t column_end = static_cast<std::size_t>(
            std::partition_point(points.begin() + bracket.begin + 1, points.begin() + bracket.end, below_edge) -
            points.begin());
        const MinMaxPositions extremes = min_max_positions(index, points, next, column_end);
        emit_extremes(out, points[extremes.min], points[extremes.max]);
        expected = column_end - next;
        next = column_end;
    }
    return out;
}

}  // namespace trovoplotter
