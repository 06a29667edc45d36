// Building the per-block extreme positions of a series, and answering a range's extremes from them.
#include <trovoplotter/core/thinning_index.hpp>

#include <algorithm>
#include <limits>

namespace trovoplotter {

namespace {

// Running extremes over points taken in ascending position, so that strict replacement keeps the
// first of equals.
struct ExtremeFold {
    std::span<const SeriesPoint> points;
    std::size_t min = 0;
    std::size_t max = 0;
    double min_value = 0.0;
    double max_value = 0.0;

    ExtremeFold(std::span<const SeriesPoint> all, std::size_t first)
        : points(all), min(first), max(first), min_value(all[first].value), max_value(all[first].value) {}

    void take(std::size_t min_candidate, double low, std::size_t max_candidate, double high) {
        if (replaces_min(low, min_value)) {
            min = min_candidate;
            min_value = low;
        }
        if (replaces_max(high, max_value)) {
            max = max_candidate;
            max_value = high;
        }
    }

    void take(const ThinningIndex::Block& block) {
        take(block.min_position, block.min_value, block.max_position, block.max_value);
    }

    void scan(std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) take(i, points[i].value, i, points[i].value);
    }
};

// Folds [begin, end) using whole blocks of `level` and finer levels for what is left at the edges.
// Visits positions in ascending order.
void fold_range(ExtremeFold& fold, const ThinningIndex& index, std::size_t level_count, std::size_t begin,
                std::size_t end) {
    while (level_count > 0 && index.levels[level_count - 1].block_size > end - begin) --level_count;
    if (level_count == 0) {
        fold.scan(begin, end);
        return;
    }
    const ThinningIndex::Level& level = index.levels[level_count - 1];
    const std::size_t size = level.block_size;
    const std::size_t first_block = begin / size + (begin % size != 0 ? 1 : 0);
    const std::size_t end_block = end / size;
    if (first_block >= end_block) {
        fold_range(fold, index, level_count - 1, begin, end);
        return;
    }
    fold_range(fold, index, level_count - 1, begin, first_block * size);
    for (std::size_t block = first_block; block < end_block; ++block) {
        fold.take(level.blocks[block]);
    }
    fold_range(fold, index, level_count - 1, end_block * size, end);
}

}  // namespace

std::size_t ThinningIndex::memory_bytes() const {
    std::size_t bytes = sizeof(ThinningIndex) + levels.capacity() * sizeof(Level);
    for (const Level& level : levels) bytes += level.blocks.capacity() * sizeof(Block);
    return bytes;
}

ThinningIndex build_thinning_index(std::span<const SeriesPoint> points, ThinningIndexShape shape) {
    ThinningIndex index;
    index.point_count = points.size();
    const std::size_t base = std::max<std::size_t>(shape.base_block, 1);
    const std::size_t fan_out = std::max<std::size_t>(shape.fan_out, 2);
    // Positions are stored in 32 bits; a longer series goes without an index and is scanned.
    if (points.empty() || points.size() - 1 > std::numeric_limits<std::uint32_t>::max()) return index;

    std::size_t size = base;
    while (points.size() / size > 0) {
        ThinningIndex::Level level;
        level.block_size = size;
        const std::size_t blocks = points.size() / size;
        level.blocks.resize(blocks);
        const ThinningIndex::Level* finer = index.levels.empty() ? nullptr : &index.levels.back();
        for (std::size_t block = 0; block < blocks; ++block) {
            ExtremeFold fold(points, block * size);
            if (finer == nullptr) {
                fold.scan(block * size, (block + 1) * size);
            } else {
                for (std::size_t part = block * fan_out; part < (block + 1) * fan_out; ++part) {
                    fold.take(finer->blocks[part]);
                }
            }
            level.blocks[block] = {fold.min_value, fold.max_value, static_cast<std::uint32_t>(fold.min),
                                   static_cast<std::uint32_t>(fold.max)};
        }
        index.levels.push_back(std::move(level));
        if (size > points.size() / fan_out) break;
        size *= fan_out;
    }
    return index;
}

MinMaxPositions min_max_positions(const ThinningIndex& index, std::span<const SeriesPoint> points,
                                  std::size_t begin, std::size_t end) {
    ExtremeFold fold(points, begin);
    const std::size_t level_count = index.point_count == points.size() ? index.levels.size() : 0;
    fold_range(fold, index, level_count, begin, end);
    return {fold.min, fold.max};
}

MinMaxPositions min_max_positions_scan(std::span<const SeriesPoint> points, std::size_t begin,
                                       std::size_t end) {
    ExtremeFold fold(points, begin);
    fold.scan(begin + 1, end);
    return {fold.min, fold.max};
}

}  // namespace trovoplotter
