// Building the per-block extremes of a series, and answering a range's extremes from them.
#include <trovoplotter/core/thinning_index.hpp>

#include <algorithm>

namespace trovoplotter {

namespace {

// Precomputes the lowest and highest point of fixed-size blocks at several block sizes, so that
// the extremes of a long range come from a few stored blocks instead of all its points. The finest
// level is folded from the points and each coarser one from the level below it. A query starts its
// fold with the first point, covers the middle with the coarsest blocks that fit and works down
// through finer levels to single points at both edges. The points themselves are not stored, so a
// query must bring the series the index was built from.
void scan(RangeExtremes& fold, std::span<const SeriesPoint> points, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) fold.take(points[i]);
}

// Folds points [begin, end) using whole blocks of the coarsest of the first `level_count` levels
// that fit, and finer levels (at last the points) for what is left at the edges. Visits positions
// in ascending order.
void fold_range(RangeExtremes& fold, const ThinningIndex& index, std::span<const SeriesPoint> points,
                std::size_t level_count, std::size_t begin, std::size_t end) {
    while (level_count > 0 && index.levels[level_count - 1].block_size > end - begin) --level_count;
    // An empty range ends here too: its length 0 is below any block size, so the loop drops all
    // levels and the scan visits nothing.
    if (level_count == 0) {
        scan(fold, points, begin, end);
        return;
    }
    const ThinningIndex::Level& level = index.levels[level_count - 1];
    const std::size_t size = level.block_size;
    // The start rounds up and the end rounds down, so only blocks wholly inside count. With size 4
    // and range [5, 15) that is block 2 alone, points 8 to 11; [5, 8) and [12, 15) go to finer
    // levels.
    const std::size_t first_block = begin / size + (begin % size != 0 ? 1 : 0);
    const std::size_t end_block = end / size;
    // A range as long as a block can still straddle a boundary without holding a whole one, such
    // as [2, 7) with size 4.
    if (first_block >= end_block) {
        fold_range(fold, index, points, level_count - 1, begin, end);
        return;
    }
    fold_range(fold, index, points, level_count - 1, begin, first_block * size);
    for (std::size_t block = first_block; block < end_block; ++block) fold.take(level.blocks[block]);
    fold_range(fold, index, points, level_count - 1, end_block * size, end);
}

}  // namespace

std::size_t ThinningIndex::memory_bytes() const {
    // Counts capacity rather than size, so reserved but unused room is included.
    std::size_t bytes = sizeof(ThinningIndex) + levels.capacity() * sizeof(Level) +
                        block_start_times.capacity() * sizeof(double);
    for (const Level& level : levels) bytes += level.blocks.capacity() * sizeof(Block);
    return bytes;
}

// Only whole blocks are stored, and a shorter tail is left to the points. 70 points with base 4
// and fan-out 4 give levels of 17, 4 and 1 blocks; no points give no levels.
ThinningIndex build_thinning_index(std::span<const SeriesPoint> points, ThinningIndexShape shape) {
    ThinningIndex index;
    index.point_count = points.size();
    const std::size_t base = std::max<std::size_t>(shape.base_block, 1);
    // A fan-out of 1 would never enlarge the block size, and the loop below would not end.
    const std::size_t fan_out = std::max<std::size_t>(shape.fan_out, 2);

    const auto block_of = [](const RangeExtremes& fold) {
        return ThinningIndex::Block{fold.min.value, fold.max.value, fold.min.time, fold.max.time};
    };
    std::size_t size = base;
    while (points.size() / size > 0) {
        ThinningIndex::Level level;
        level.block_size = size;
        const std::size_t blocks = points.size() / size;
        level.blocks.reserve(blocks);
        if (index.levels.empty()) {
            index.block_start_times.reserve(blocks);
            for (std::size_t block = 0; block < blocks; ++block) {
                RangeExtremes fold(points[block * size]);
                scan(fold, points, block * size + 1, (block + 1) * size);
                level.blocks.push_back(block_of(fold));
                index.block_start_times.push_back(points[block * size].time);
            }
        } else {
            const std::vector<ThinningIndex::Block>& finer = index.levels.back().blocks;
            for (std::size_t block = 0; block < blocks; ++block) {
                RangeExtremes fold(finer[block * fan_out]);
                for (std::size_t part = block * fan_out + 1; part < (block + 1) * fan_out; ++part) {
                    fold.take(finer[part]);
                }
                level.blocks.push_back(block_of(fold));
            }
        }
        index.levels.push_back(std::move(level));
        // Dividing instead of multiplying tests whether the next size exceeds the point count
        // without overflowing.
        if (size > points.size() / fan_out) break;
        size *= fan_out;
    }
    return index;
}

// Needs an index with at least one level. Both ends are multiples of the base size, so the finest
// level covers the edges exactly and the empty span of points is never read.
RangeExtremes fold_blocks(RangeExtremes fold, const ThinningIndex& index, std::size_t first_block,
                          std::size_t end_block) {
    const std::size_t base = index.levels.front().block_size;
    fold_range(fold, index, {}, index.levels.size(), first_block * base, end_block * base);
    return fold;
}

// The range must hold at least one point, since points[begin] seeds the fold.
RangeExtremes range_extremes(const ThinningIndex& index, std::span<const SeriesPoint> points, std::size_t begin,
                             std::size_t end) {
    RangeExtremes fold(points[begin]);
    // An index built for another number of points is ignored and the range is scanned point by
    // point.
    const std::size_t level_count = index.point_count == points.size() ? index.levels.size() : 0;
    fold_range(fold, index, points, level_count, begin + 1, end);
    return fold;
}

RangeExtremes range_extremes_scan(std::span<const SeriesPoint> points, std::size_t begin, std::size_t end) {
    RangeExtremes fold(points[begin]);
    scan(fold, points, begin + 1, end);
    return fold;
}

}  // namespace trovoplotter
