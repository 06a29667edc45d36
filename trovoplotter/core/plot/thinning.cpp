// Thinning to two points per column, plainly and with the thinning index.
#include <trovoplotter/core/plot/thinning.hpp>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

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

// The first finest block in [first, limit) that starts at or beyond the edge, or `limit`. Starts
// with a step of `guess` blocks (about one column's worth) and widens by doubling, then bisects
// what is left: a few reads of the small start-time array per column.
std::size_t first_block_at_or_beyond(std::span<const double> starts, std::size_t first, std::size_t limit,
                                     std::size_t guess, double edge) {
    std::size_t below = first;  // every block in [first, below) starts before the edge
    std::size_t bound = first;
    for (std::size_t step = std::max<std::size_t>(guess, 1);; step *= 2) {
        bound = limit - below > step ? below + step : limit;
        if (bound == limit || !(starts[bound - 1] < edge)) break;
        below = bound;
    }
    const double* const first_start = starts.data();
    return static_cast<std::size_t>(
        std::partition_point(first_start + below, first_start + bound, [edge](double t) { return t < edge; }) -
        first_start);
}

// The first position in [begin, end) whose time is at or beyond the edge, or `end`. Halving without
// branches: the points are in the cache by now, and where the edge falls is anyone's guess.
std::size_t first_at_or_beyond(std::span<const SeriesPoint> points, std::size_t begin, std::size_t end,
                               double edge) {
    if (begin == end) return end;
    const SeriesPoint* base = points.data() + begin;
    std::size_t length = end - begin;
    while (length > 1) {
        const std::size_t half = length / 2;
        base = base[half].time < edge ? base + half : base;
        length -= half;
    }
    return static_cast<std::size_t>(base - points.data()) + (base->time < edge ? 1 : 0);
}

// The same, starting from a guess of where the edge falls: a good guess reads one or two cache
// lines instead of the halving's scattered ones.
std::size_t first_at_or_beyond_near(std::span<const SeriesPoint> points, std::size_t begin, std::size_t end,
                                    double edge, std::size_t guess) {
    constexpr int steps = 4;
    std::size_t p = std::clamp(guess, begin, end);
    if (p < end && points[p].time < edge) {
        // Everything up to p lies before the edge.
        for (int k = 0; k < steps && ++p < end; ++k) {
            if (!(points[p].time < edge)) return p;
        }
        return first_at_or_beyond(points, std::min(p, end), end, edge);
    }
    // p is at or beyond the edge (or the end).
    for (int k = 0; k < steps && p > begin; ++k, --p) {
        if (points[p - 1].time < edge) return p;
    }
    return first_at_or_beyond(points, begin, p, edge);
}

// Asks the memory for the points of a block before they are needed: the next column's end lies
// about a column ahead, and its cache lines would otherwise arrive one miss at a time.
// Always inlined: out of line, the compiler sees a function without effects and drops the call.
[[gnu::always_inline]] inline void prefetch_block(std::span<const SeriesPoint> points, std::size_t begin, std::size_t size) {
    constexpr std::size_t line_size = 64;
    const std::size_t end = std::min(points.size(), begin + size);
    const char* const data = reinterpret_cast<const char*>(points.data());
    const char* const last = data + end * sizeof(SeriesPoint);
    // From the start of the cache line the block begins in (or the array's start): arrays are seldom
    // aligned to lines, and then a block spans one line more than its size.
    const char* line = data + std::min(begin, end) * sizeof(SeriesPoint);
    line -= std::min(static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(line) % line_size),
                     static_cast<std::size_t>(line - data));
    for (; line < last; line += line_size) __builtin_prefetch(line);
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

namespace {

// Appends the points of columns [first_column, end_column) to `out`, starting at point `next`
// (the first point of the slice not below the edge before first_column).
void thin_columns(std::vector<SeriesPoint>& out, std::span<const SeriesPoint> points, const ThinningIndex& index,
                  PointRange slice, std::size_t next, double x0, double span, std::uint64_t first_column,
                  std::uint64_t end_column) {
    // A column is: the rest of the block its first point lies in, whole blocks answered by the
    // index, and the first part of the block where its edge falls, up to the edge. The two partial
    // blocks are scanned unless the block's own extremes both lie in the part; the next column
    // starts where this one stopped, so every block the edges cut is read at most once.
    const std::size_t block = index.levels.front().block_size;
    const std::span<const double> starts = index.block_start_times;
    // Blocks that start inside the slice: the search must not run past it, as the last edge may
    // lie a rounding beyond the slice's last point.
    const std::size_t block_limit = std::min(starts.size(), (slice.end + block - 1) / block);
    // The block where an edge falls: the first block from `from` on that starts at or beyond it
    // (or the last block of the slice).
    const auto cut_for = [&](std::size_t from, std::size_t guess, double edge) {
        return from < block_limit ? first_block_at_or_beyond(starts, from, block_limit, guess, edge) : from;
    };
    // How many columns ahead the points are fetched: far enough for the memory to answer before
    // the scan gets there, near enough that the search stays within a few cached start times.
    constexpr std::uint64_t lookahead = 2;
    // The cut found while fetching ahead serves again when its column comes: searched from an
    // earlier block, it is the first block at or beyond the edge, and from a later start the
    // answer is that start or it (the start times ascend).
    struct FoundCut {
        std::uint64_t column = ~std::uint64_t{0};
        std::size_t cut = 0;
    };
    std::array<FoundCut, 4> found{};
    static_assert(lookahead < std::tuple_size_v<decltype(found)>);
    std::size_t blocks_per_column = (slice.end - next) / (end_column - first_column) / block;
    const SeriesPoint* const at = points.data();  // runs may end at the end of the points
    const auto& blocks = index.levels.front().blocks;
    // Where in finest block k the edge falls, by the block's start time and the next one's: points
    // come at a steady rate mostly, so this is near.
    const auto edge_guess = [&](std::size_t k, double edge) {
        const std::size_t first = k * block;
        if (k + 1 >= starts.size()) return first + block / 2;
        const double fraction = (edge - starts[k]) / (starts[k + 1] - starts[k]);
        if (!(fraction > 0.0)) return first;  // also NaN
        return first + static_cast<std::size_t>(std::min(fraction, 1.0) * static_cast<double>(block));
    };
    // Points fetched beyond the guess on either side.
    constexpr std::size_t fetch_margin = 8;
    // Whether `next` is the first point at or beyond `last_edge`: true once a column has ended here.
    bool rest_starts_at_edge = false;
    double last_edge = 0.0;
    for (std::uint64_t column = first_column; column < end_column && next < slice.end; ++column) {
        const double edge = column_edge(x0, span, column);
        if (!(points[next].time < edge)) continue;
        const std::size_t after_first = next / block + 1;
        const FoundCut& earlier = found[column % found.size()];
        const std::size_t cut = earlier.column == column ? std::max(after_first, earlier.cut)
                                                         : cut_for(after_first, blocks_per_column, edge);
        if (end_column - column > lookahead) {
            const std::uint64_t later = column + lookahead;
            const double later_edge = column_edge(x0, span, later);
            const std::size_t ahead = cut_for(cut, lookahead * blocks_per_column, later_edge);
            found[later % found.size()] = {later, ahead};
            // Where whole blocks lie between edges, the block an edge cuts is read only where its
            // index does not answer: its head up to the edge, its rest from the edge on, or both,
            // and around the edge for the search.
            std::size_t fetch_begin = (ahead - 1) * block;
            std::size_t fetch_end = fetch_begin + block;
            if (blocks_per_column > 1 && ahead < block_limit && fetch_end <= slice.end) {
                const ThinningIndex::Block& cut_block = blocks[ahead - 1];
                const std::size_t guess = edge_guess(ahead - 1, later_edge);
                if (cut_block.min_time < later_edge && cut_block.max_time < later_edge) {
                    fetch_begin = std::max(fetch_begin, guess - std::min(guess, fetch_margin));
                } else if (!(cut_block.min_time < later_edge) && !(cut_block.max_time < later_edge)) {
                    fetch_end = std::min(fetch_end, guess + fetch_margin);
                }
            }
            prefetch_block(points, fetch_begin, fetch_end - fetch_begin);
        }
        const std::size_t scan_end = cut < block_limit ? std::min(slice.end, cut * block) : slice.end;
        RangeExtremes fold(points[next]);
        std::size_t i = next + 1;
        if (cut > after_first) {
            // The column reaches beyond its first block: the rest of that block, whole blocks up to
            // the block the edge falls in, and then that block's head.
            const std::size_t first_end = after_first * block;
            const ThinningIndex::Block& first_block = blocks[after_first - 1];
            // `next` is the first point at or beyond the last edge, so a time at or beyond that edge
            // lies in the rest of the block: holding both of the block's extremes, it has them as its
            // own (each the first of equals, as none comes earlier in the block).
            if (rest_starts_at_edge && !(first_block.min_time < last_edge) && !(first_block.max_time < last_edge)) {
                fold = fold_blocks(RangeExtremes(first_block), index, after_first, cut - 1);
            } else if (cut - 1 > after_first) {
                fold = fold_blocks(RangeExtremes(blocks[after_first]), index, after_first + 1,
                                   cut - 1);
                fold = fold_points_before(at + next, at + first_end, fold);
            } else {
                fold = fold_points(fold, at + i, at + first_end);
            }
            i = (cut - 1) * block;
        }
        const std::size_t column_end =
            cut > after_first ? first_at_or_beyond_near(points, i, std::max(i, scan_end), edge, edge_guess(cut - 1, edge))
                              : first_at_or_beyond(points, i, std::max(i, scan_end), edge);
        // The head is the block's own only where the next block starts at or beyond the edge and the
        // slice holds the whole block.
        const bool head_in_block = cut > after_first && cut < block_limit && cut * block <= slice.end;
        const ThinningIndex::Block* const cut_block = head_in_block ? &blocks[cut - 1] : nullptr;
        if (cut_block != nullptr && cut_block->min_time < edge && cut_block->max_time < edge) {
            // Both of the block's extremes lie before the edge, so its head has them as its own.
            fold.take(RangeExtremes(*cut_block));
        } else {
            fold = fold_points(fold, at + i, at + column_end);
        }
        emit_extremes(out, fold.min, fold.max);
        blocks_per_column = cut - after_first;
        next = column_end;
        last_edge = edge;
        rest_starts_at_edge = true;
    }
}

}  // namespace

std::vector<SeriesPoint> thin_indexed(std::span<const SeriesPoint> points, const ThinningIndex& index,
                                      PointRange slice, double x0, double span, std::uint64_t columns) {
    assert(slice.begin <= slice.end && slice.end <= points.size());
    const std::span<const SeriesPoint> shown = points.subspan(slice.begin, slice.size());
    if (fits_unthinned(slice.size(), columns)) return {shown.begin(), shown.end()};
    if (!index.covers(points)) return thin_plain(shown, x0, span, columns);
    std::vector<SeriesPoint> out;
    out.reserve(2 * static_cast<std::size_t>(columns));
    thin_columns(out, points, index, slice, slice.begin, x0, span, 0, columns);
    return out;
}

std::vector<SeriesPoint> thin_indexed(std::span<const SeriesPoint> points, const ThinningIndex& index,
                                      PointRange slice, double x0, double span, std::uint64_t columns,
                                      support::WorkerPool& pool, std::size_t min_points_per_piece) {
    const std::size_t pieces = std::min<std::uint64_t>(
        {pool.parallelism(), columns, slice.size() / std::max<std::size_t>(min_points_per_piece, 1)});
    if (pieces < 2 || fits_unthinned(slice.size(), columns) || !index.covers(points)) {
        return thin_indexed(points, index, slice, x0, span, columns);
    }
    // Column j takes the points from the edge before it up to its own edge, so a run of columns
    // can start on its own: at the first point not below the edge before its first column.
    std::vector<std::vector<SeriesPoint>> parts(pieces);
    pool.run(pieces, [&](std::size_t piece) {
        const std::uint64_t first_column = columns / pieces * piece;
        const std::uint64_t end_column = piece + 1 == pieces ? columns : columns / pieces * (piece + 1);
        std::size_t next = slice.begin;
        if (first_column > 0) {
            const double edge = column_edge(x0, span, first_column - 1);
            const std::span<const SeriesPoint> shown = points.subspan(slice.begin, slice.size());
            next = slice.begin + static_cast<std::size_t>(
                                     std::partition_point(shown.begin(), shown.end(),
                                                          [edge](const SeriesPoint& p) { return p.time < edge; }) -
                                     shown.begin());
        }
        parts[piece].reserve(2 * static_cast<std::size_t>(end_column - first_column));
        thin_columns(parts[piece], points, index, slice, next, x0, span, first_column, end_column);
    });
    std::vector<SeriesPoint> out;
    out.reserve(2 * static_cast<std::size_t>(columns));
    for (const std::vector<SeriesPoint>& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace trovoplotter
