// Building the per-block extremes of a series, and answering a range's extremes from them.
#include <trovoplotter/core/series/thinning_index.hpp>

#include <algorithm>
#include <bit>
#include <cstring>
#include <cassert>
#include <optional>

namespace trovoplotter {

namespace {

// Two doubles handled as one: the values of two neighbouring points.
using Pair = double __attribute__((vector_size(16)));
using PairMask = long long __attribute__((vector_size(16)));

// The values of points p[0] and p[1].
Pair values_of(const SeriesPoint* p) { return Pair{p[0].value, p[1].value}; }

void scan(RangeExtremes& fold, std::span<const SeriesPoint> points, std::size_t begin, std::size_t end) {
    assert(begin <= end && end <= points.size());
    fold = fold_points(fold, points.data() + begin, points.data() + end);
}

// Folds in the blocks [begin, end) in order, like taking them one by one. A block's smallest and
// largest value sit side by side, so one vector load feeds both running extremes.
void fold_block_run(RangeExtremes& fold, const ThinningIndex::Block* begin, const ThinningIndex::Block* end) {
    if (end - begin >= 4) {
        Pair low{begin->min_value, begin->max_value};
        Pair high = low;
        PairMask unordered = low != low;
        for (const ThinningIndex::Block* b = begin + 1; b < end; ++b) {
            const Pair both{b->min_value, b->max_value};
            low = both < low ? both : low;
            high = both > high ? both : high;
            unordered |= both != both;
        }
        // A block of nothing but NaN is left to the one-by-one rule below.
        if (unordered[0] == 0 && unordered[1] == 0) {
            // Lane 0 ran over the blocks' smallest values, lane 1 over their largest.
            if (replaces_min(low[0], fold.min.value)) {
                const ThinningIndex::Block* b = begin;
                while (!(b->min_value == low[0])) ++b;
                fold.min = {b->min_time, b->min_value};
            }
            if (replaces_max(high[1], fold.max.value)) {
                const ThinningIndex::Block* b = begin;
                while (!(b->max_value == high[1])) ++b;
                fold.max = {b->max_time, b->max_value};
            }
            return;
        }
    }
    for (const ThinningIndex::Block* b = begin; b < end; ++b) fold.take(*b);
}

// Folds points [begin, end) using whole blocks of the coarsest of the first `level_count` levels
// that fit, and finer levels (at last the points) for what is left at the edges. Visits positions
// in ascending order. An empty range folds nothing: a range of whole blocks leaves empty edges at
// every level, and then it must not touch the points (the caller may not even have them).
void fold_range(RangeExtremes& fold, const ThinningIndex& index, std::span<const SeriesPoint> points,
                std::size_t level_count, std::size_t begin, std::size_t end) {
    if (begin >= end) return;
    while (level_count > 0 && index.levels[level_count - 1].block_size > end - begin) --level_count;
    if (level_count == 0) {
        scan(fold, points, begin, end);
        return;
    }
    const ThinningIndex::Level& level = index.levels[level_count - 1];
    const std::size_t size = level.block_size;
    const std::size_t first_block = begin / size + (begin % size != 0 ? 1 : 0);
    const std::size_t end_block = end / size;
    if (first_block >= end_block) {
        fold_range(fold, index, points, level_count - 1, begin, end);
        return;
    }
    fold_range(fold, index, points, level_count - 1, begin, first_block * size);
    fold_block_run(fold, level.blocks.data() + first_block, level.blocks.data() + end_block);
    fold_range(fold, index, points, level_count - 1, end_block * size, end);
}

// Below a few points, the lookups after a vector pass cost more than they save.
constexpr std::ptrdiff_t worth_a_vector_pass = 8;

struct ValueBounds {
    double low;
    double high;
};

// The smallest and largest value of at least four points, or nothing when one of them is NaN (a
// NaN counts only where nothing else is, which the one-by-one rule settles).
std::optional<ValueBounds> value_bounds(const SeriesPoint* begin, const SeriesPoint* end) {
    // Two pairs at a time, so that each running minimum and maximum waits on its own.
    Pair low_a = values_of(begin);
    Pair high_a = low_a;
    Pair low_b = values_of(begin + 2);
    Pair high_b = low_b;
    PairMask unordered = (low_a != low_a) | (low_b != low_b);
    const SeriesPoint* p = begin + 4;
    for (; end - p >= 4; p += 4) {
        const Pair a = values_of(p);
        const Pair b = values_of(p + 2);
        low_a = a < low_a ? a : low_a;
        high_a = a > high_a ? a : high_a;
        low_b = b < low_b ? b : low_b;
        high_b = b > high_b ? b : high_b;
        unordered |= (a != a) | (b != b);
    }
    if (unordered[0] != 0 || unordered[1] != 0) return std::nullopt;
    ValueBounds bounds{std::min({low_a[0], low_a[1], low_b[0], low_b[1]}),
                       std::max({high_a[0], high_a[1], high_b[0], high_b[1]})};
    for (; p < end; ++p) {
        if (p->value != p->value) return std::nullopt;
        bounds.low = std::min(bounds.low, p->value);
        bounds.high = std::max(bounds.high, p->value);
    }
    return bounds;
}

// The first point from `begin` on with this value; there must be one.
const SeriesPoint& first_with_value(const SeriesPoint* begin, double value) {
    while (!(begin->value == value)) ++begin;
    return *begin;
}

RangeExtremes fold_one_by_one(RangeExtremes fold, const SeriesPoint* begin, const SeriesPoint* end) {
    for (const SeriesPoint* p = begin; p < end; ++p) fold.take(*p);
    return fold;
}

using Quad = double __attribute__((vector_size(32)));
using QuadIndex = long long __attribute__((vector_size(32)));

// The extremes of the `size` points of a finest block, as folding them one by one finds them: four
// lanes run over every fourth point, each keeping its smallest and largest value and where it was
// (a value replaces the lane's pick only when strictly smaller or larger, so the first of equals
// stays), and the lanes are joined at the end, the earlier point winning a tie. Each lane starts
// from a number (a NaN among the first four points sends the block to the plain fold), so a NaN
// later never wins a comparison, which is the rule. Built for AVX2 where the processor has it.
__attribute__((target_clones("avx2", "default")))
RangeExtremes block_extremes(const SeriesPoint* p, std::size_t size) {
    if (size % 4 != 0 || size < 8) return fold_points(RangeExtremes(*p), p + 1, p + size);
    // Two points per load: the values of points 0..3 come in the order 0, 2, 1, 3.
    Quad a, b;
    std::memcpy(&a, p, sizeof a);
    std::memcpy(&b, p + 2, sizeof b);
    Quad low = __builtin_shufflevector(a, b, 1, 5, 3, 7);
    Quad high = low;
    if (low[0] != low[0] || low[1] != low[1] || low[2] != low[2] || low[3] != low[3]) {
        return fold_points(RangeExtremes(*p), p + 1, p + size);
    }
    QuadIndex index{0, 2, 1, 3};
    QuadIndex low_at = index;
    QuadIndex high_at = index;
    const QuadIndex step{4, 4, 4, 4};
    for (std::size_t first = 4; first < size; first += 4) {
        index += step;
        std::memcpy(&a, p + first, sizeof a);
        std::memcpy(&b, p + first + 2, sizeof b);
        const Quad v = __builtin_shufflevector(a, b, 1, 5, 3, 7);
        const QuadIndex below = v < low;
        const QuadIndex above = v > high;
        low = below ? v : low;
        low_at = below ? index : low_at;
        high = above ? v : high;
        high_at = above ? index : high_at;
    }
    // The lanes are joined pairwise by vector operations, without the branches that random values
    // would mispredict: lanes 2 and 3 into 0 and 1, then lane 1 into lane 0.
    for (int round = 0; round < 2; ++round) {
        const Quad other_low = round == 0 ? __builtin_shufflevector(low, low, 2, 3, 0, 1)
                                          : __builtin_shufflevector(low, low, 1, 0, 3, 2);
        const QuadIndex other_low_at = round == 0 ? __builtin_shufflevector(low_at, low_at, 2, 3, 0, 1)
                                                  : __builtin_shufflevector(low_at, low_at, 1, 0, 3, 2);
        const Quad other_high = round == 0 ? __builtin_shufflevector(high, high, 2, 3, 0, 1)
                                           : __builtin_shufflevector(high, high, 1, 0, 3, 2);
        const QuadIndex other_high_at = round == 0 ? __builtin_shufflevector(high_at, high_at, 2, 3, 0, 1)
                                                   : __builtin_shufflevector(high_at, high_at, 1, 0, 3, 2);
        const QuadIndex lower = (other_low < low) | ((other_low == low) & (other_low_at < low_at));
        const QuadIndex higher = (other_high > high) | ((other_high == high) & (other_high_at < high_at));
        low = lower ? other_low : low;
        low_at = lower ? other_low_at : low_at;
        high = higher ? other_high : high;
        high_at = higher ? other_high_at : high_at;
    }
    const long long low_point = low_at[0];
    const long long high_point = high_at[0];
    RangeExtremes extremes(p[low_point]);
    extremes.max = p[high_point];
    return extremes;
}

}  // namespace

RangeExtremes fold_points(RangeExtremes fold, const SeriesPoint* begin, const SeriesPoint* end) {
    assert(begin <= end);
    if (end - begin < worth_a_vector_pass) return fold_one_by_one(fold, begin, end);
    const std::optional<ValueBounds> bounds = value_bounds(begin, end);
    if (!bounds) return fold_one_by_one(fold, begin, end);
    // The point holding an extreme value is looked up only where it replaces the fold's pick.
    if (replaces_min(bounds->low, fold.min.value)) fold.min = first_with_value(begin, bounds->low);
    if (replaces_max(bounds->high, fold.max.value)) fold.max = first_with_value(begin, bounds->high);
    return fold;
}

RangeExtremes fold_points_before(const SeriesPoint* begin, const SeriesPoint* end, RangeExtremes fold) {
    assert(begin < end);
    std::optional<ValueBounds> bounds;
    if (end - begin >= worth_a_vector_pass) bounds = value_bounds(begin, end);
    if (!bounds) {
        RangeExtremes earlier = fold_one_by_one(RangeExtremes(*begin), begin + 1, end);
        earlier.take(fold);
        return earlier;
    }
    // An earlier point keeps its place unless the later pick would have replaced it.
    if (!replaces_min(fold.min.value, bounds->low)) fold.min = first_with_value(begin, bounds->low);
    if (!replaces_max(fold.max.value, bounds->high)) fold.max = first_with_value(begin, bounds->high);
    return fold;
}

std::size_t ThinningIndex::memory_bytes() const {
    std::size_t bytes = sizeof(ThinningIndex) + levels.capacity() * sizeof(Level) +
                        block_start_times.capacity() * sizeof(double);
    for (const Level& level : levels) bytes += level.blocks.capacity() * sizeof(Block);
    return bytes;
}

ThinningIndex build_thinning_index(std::span<const SeriesPoint> points, ThinningIndexShape shape) {
    ThinningIndex index;
    index.shape = {std::max<std::size_t>(shape.base_block, 1), std::max<std::size_t>(shape.fan_out, 2)};
    extend_thinning_index(index, points, points.size());
    return index;
}

void extend_thinning_index(ThinningIndex& index, std::span<const SeriesPoint> points, std::size_t expected_points) {
    assert(points.size() >= index.point_count);
    const std::size_t n = points.size();
    const std::size_t fan_out = index.shape.fan_out;
    const auto block_of = [](const RangeExtremes& fold) {
        return ThinningIndex::Block{fold.min.value, fold.max.value, fold.min.time, fold.max.time};
    };
    std::size_t size = index.shape.base_block;
    for (std::size_t depth = 0; n / size > 0; ++depth) {
        if (depth == index.levels.size()) index.levels.push_back({size, {}});
        ThinningIndex::Level& level = index.levels[depth];
        const std::size_t blocks = n / size;
        // Room grows by doubling, so that an index extended by a few blocks at a time is not copied
        // whole every time.
        const auto room = [&](std::size_t capacity) { return std::max({blocks, expected_points / size, 2 * capacity}); };
        if (level.blocks.capacity() < blocks) level.blocks.reserve(room(level.blocks.capacity()));
        if (depth == 0) {
            if (index.block_start_times.capacity() < blocks) {
                index.block_start_times.reserve(room(index.block_start_times.capacity()));
            }
            for (std::size_t block = level.blocks.size(); block < blocks; ++block) {
                level.blocks.push_back(block_of(block_extremes(points.data() + block * size, size)));
                index.block_start_times.push_back(points[block * size].time);
            }
        } else {
            const auto& finer = index.levels[depth - 1].blocks;
            for (std::size_t block = level.blocks.size(); block < blocks; ++block) {
                RangeExtremes fold(finer[block * fan_out]);
                for (std::size_t part = block * fan_out + 1; part < (block + 1) * fan_out; ++part) {
                    fold.take(finer[part]);
                }
                level.blocks.push_back(block_of(fold));
            }
        }
        if (size > n / fan_out) break;
        size *= fan_out;
    }
    index.point_count = n;
}

RangeExtremes fold_blocks(RangeExtremes fold, const ThinningIndex& index, std::size_t first_block,
                          std::size_t end_block) {
    assert(!index.levels.empty() && first_block <= end_block && end_block <= index.levels.front().blocks.size());
    const std::size_t base = index.levels.front().block_size;
    // A run shorter than two coarser blocks holds at most one of them: the finest blocks in one
    // vector pass cost less than stepping through the levels.
    const std::size_t coarser = index.levels.size() > 1 ? index.levels[1].block_size / base : end_block;
    if (end_block - first_block < 2 * coarser) {
        fold_block_run(fold, index.levels.front().blocks.data() + first_block,
                       index.levels.front().blocks.data() + end_block);
        return fold;
    }
    fold_range(fold, index, {}, index.levels.size(), first_block * base, end_block * base);
    return fold;
}

RangeExtremes range_extremes(const ThinningIndex& index, std::span<const SeriesPoint> points, std::size_t begin,
                             std::size_t end) {
    assert(begin < end && end <= points.size());
    RangeExtremes fold(points[begin]);
    const std::size_t level_count = index.point_count == points.size() ? index.levels.size() : 0;
    fold_range(fold, index, points, level_count, begin + 1, end);
    return fold;
}

RangeExtremes range_extremes_scan(std::span<const SeriesPoint> points, std::size_t begin, std::size_t end) {
    assert(begin < end && end <= points.size());
    RangeExtremes fold(points[begin]);
    for (std::size_t i = begin + 1; i < end; ++i) fold.take(points[i]);
    return fold;
}

}  // namespace trovoplotter
