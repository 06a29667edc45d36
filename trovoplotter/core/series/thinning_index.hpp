// Per-block extremes of a series, built once with the series, so that thinning a visible range to
// two points per column costs time by the plot width and only logarithmically by the number of
// points.
#pragma once

#include <trovoplotter/core/series/series_memory.hpp>
#include <trovoplotter/core/series/series_point.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace trovoplotter {

// How the levels are cut: the finest level has blocks of `base_block` points, and each coarser
// level joins `fan_out` blocks of the level below. The defaults keep the index near 4 % of the
// points' memory; tests use tiny shapes to reach many levels with few points.
struct ThinningIndexShape {
    std::size_t base_block = 64;
    std::size_t fan_out = 16;
};

struct ThinningIndex {
    // The smallest and largest value of one block with the times of those points (first of equals,
    // NaN values ignored unless the block holds nothing else). A column made of whole blocks is
    // answered from the index alone, without touching the points.
    struct Block {
        double min_value = 0.0;
        double max_value = 0.0;
        double min_time = 0.0;
        double max_time = 0.0;
    };
    // The blocks of one size, covering the series from its start; a tail shorter than a block is
    // not covered.
    struct Level {
        std::size_t block_size = 0;
        SeriesArray<Block> blocks;
    };
    std::vector<Level> levels;  // finest first; empty for an empty series
    // The time of the first point of every finest block: a column's end is looked up here, so
    // the search reads one small array instead of probing the points a column ahead.
    SeriesArray<double> block_start_times;
    std::size_t point_count = 0;  // the series length the index was built for
    ThinningIndexShape shape;     // how its levels are cut, kept so that it can grow

    // True when the index describes exactly these points' count and can answer for them.
    bool covers(std::span<const SeriesPoint> points) const {
        return point_count == points.size() && !levels.empty();
    }
    std::size_t memory_bytes() const;
};

ThinningIndex build_thinning_index(std::span<const SeriesPoint> points, ThinningIndexShape shape = {});

// Brings the index up to `points`, which extend the points it was built for (the first
// point_count of them unchanged): the blocks completed since, and the levels the points have
// grown into, are added. The result is what build_thinning_index makes of `points`. Room is made
// for `expected_points` at once, when the series is known to grow that far.
void extend_thinning_index(ThinningIndex& index, std::span<const SeriesPoint> points,
                           std::size_t expected_points = 0);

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

// The point with the smallest and the one with the largest value of a range.
struct RangeExtremes {
    SeriesPoint min;
    SeriesPoint max;

    // Starts a fold with one point.
    explicit RangeExtremes(const SeriesPoint& first) : min(first), max(first) {}
    // Starts a fold with one whole block.
    explicit RangeExtremes(const ThinningIndex::Block& first)
        : min{first.min_time, first.min_value}, max{first.max_time, first.max_value} {}

    // Folds in the next point; points must come in ascending position so the first of equals stays.
    void take(const SeriesPoint& p) {
        if (replaces_min(p.value, min.value)) min = p;
        if (replaces_max(p.value, max.value)) max = p;
    }
    // Folds in the extremes of the range that follows.
    void take(const RangeExtremes& next) {
        if (replaces_min(next.min.value, min.value)) min = next.min;
        if (replaces_max(next.max.value, max.value)) max = next.max;
    }
    // Folds in the next whole block.
    void take(const ThinningIndex::Block& block) {
        if (replaces_min(block.min_value, min.value)) min = {block.min_time, block.min_value};
        if (replaces_max(block.max_value, max.value)) max = {block.max_time, block.max_value};
    }
};

// `fold` with the points [begin, end) folded in (begin <= end): the same answer as taking them
// one by one, but the smallest and largest values are found with vector instructions first and only
// the point holding each is looked up afterwards.
RangeExtremes fold_points(RangeExtremes fold, const SeriesPoint* begin, const SeriesPoint* end);

// The same for points [begin, end) that lie before everything `fold` has taken (begin < end):
// thinning folds a column's whole blocks first, so that the points in front of them are looked up
// only where they hold an extreme.
RangeExtremes fold_points_before(const SeriesPoint* begin, const SeriesPoint* end, RangeExtremes fold);

// The extremes among points[begin, end), by the rule above, taken from whole blocks of the index
// where they fit and from the points themselves at the edges. Requires begin < end <=
// points.size(). An index built for a different number of points is not used (the points are
// scanned instead).
RangeExtremes range_extremes(const ThinningIndex& index, std::span<const SeriesPoint> points,
                             std::size_t begin, std::size_t end);

// `fold` with the whole finest blocks [first_block, end_block) folded in, using the coarsest blocks
// that fit; it reads the index only, never the points. Requires index.levels to be non-empty and
// first_block <= end_block <= the number of finest blocks. (By value, so a caller's running fold
// stays in registers.)
RangeExtremes fold_blocks(RangeExtremes fold, const ThinningIndex& index, std::size_t first_block,
                          std::size_t end_block);

// The same answer by a plain scan of the points (begin < end <= points.size()).
RangeExtremes range_extremes_scan(std::span<const SeriesPoint> points, std::size_t begin, std::size_t end);

}  // namespace trovoplotter
