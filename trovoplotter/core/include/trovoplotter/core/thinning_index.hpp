// Per-block positions of the smallest and largest value of a series, built once with the series,
// so that thinning a visible range to two points per column costs time by the plot width and only
// logarithmically by the number of points.
#pragma once

#include <trovoplotter/core/signal_series_point.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace trovoplotter {

// How the levels are cut: the finest level has blocks of `base_block` points, and each coarser
// level joins `fan_out` blocks of the level below. The defaults keep the index near 2.5 % of the
// points' memory; tests use tiny shapes to reach many levels with few points.
struct ThinningIndexShape {
    std::size_t base_block = 64;
    std::size_t fan_out = 16;
};

struct ThinningIndex {
    // The smallest and largest value of one block, with their positions in the series (first of
    // equals, NaN values ignored unless the block holds nothing else). The values are kept beside
    // the positions so that a query reads the index sequentially instead of jumping into the points.
    struct Block {
        double min_value = 0.0;
        double max_value = 0.0;
        std::uint32_t min_position = 0;
        std::uint32_t max_position = 0;
    };
    // The blocks of one size, covering the series from its start; a tail shorter than a block is
    // not covered.
    struct Level {
        std::size_t block_size = 0;
        std::vector<Block> blocks;
    };
    std::vector<Level> levels;    // finest first; empty for short series
    std::size_t point_count = 0;  // the series length the index was built for

    std::size_t memory_bytes() const;
};

ThinningIndex build_thinning_index(std::span<const SeriesPoint> points, ThinningIndexShape shape = {});

// The order in which the thinning picks a column's extremes: a value replaces the current pick
// only when strictly smaller (larger), so the first of equals stays; a NaN never replaces a number
// and is always replaced by one, so NaN counts only in a column of nothing but NaN. Unlike the
// bare "<" fold (where a leading NaN would stick), this rule gives the same answer whichever way a
// range is cut into pieces, which is what lets the index answer for whole blocks.
inline bool replaces_min(double candidate, double current) {
    return candidate < current || (current != current && candidate == candidate);
}
inline bool replaces_max(double candidate, double current) {
    return candidate > current || (current != current && candidate == candidate);
}

struct MinMaxPositions {
    std::size_t min = 0;
    std::size_t max = 0;
};

// The positions of the smallest and largest value among points[begin, end), by the rule above,
// taken from whole blocks of the index where they fit and from the points themselves at the
// edges. Requires begin < end <= points.size(). An index built for a different number of points
// is not used (the points are scanned instead).
MinMaxPositions min_max_positions(const ThinningIndex& index, std::span<const SeriesPoint> points,
                                  std::size_t begin, std::size_t end);

// The same answer by a plain scan of the points.
MinMaxPositions min_max_positions_scan(std::span<const SeriesPoint> points, std::size_t begin,
                                       std::size_t end);

}  // namespace trovoplotter
