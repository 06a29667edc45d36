// Thinning a visible slice to at most two points per column: each column keeps its smallest and its
// largest value, so spikes survive however far the plot is zoomed out.
//
// A slice of at most 2 x columns points is kept as it is. Otherwise column j (0-based) takes the
// next points of the slice while their time is below its right edge x0 + (j + 1) x span, and a
// column that took points contributes its smallest-value and largest-value points (first of
// equals; see replaces_min for NaN), in time order, the smallest first when their times are equal;
// a single point is contributed twice. Points at or beyond the last edge are dropped.
#pragma once

#include <trovoplotter/core/series/series_point.hpp>
#include <trovoplotter/core/series/thinning_index.hpp>
#include <trovoplotter/core/plot/visible_slice.hpp>
#include <support/worker_pool.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace trovoplotter {

// The straightforward form: walks every point of the slice. Kept as the reference for the indexed
// form and as the benchmark's baseline.
std::vector<SeriesPoint> thin_plain(std::span<const SeriesPoint> slice, double x0, double span,
                                    std::uint64_t columns);

// The same points, in the same order, for the `slice` of `points` (which must lie within them),
// with column boundaries found by searching the (ascending) times and each column's extremes
// answered by the series' thinning index: the cost grows with the number of columns and only
// logarithmically with the number of points.
std::vector<SeriesPoint> thin_indexed(std::span<const SeriesPoint> points, const ThinningIndex& index,
                                      PointRange slice, double x0, double span, std::uint64_t columns);

// Fewer points than this per thread are thinned faster on one thread than handed over.
inline constexpr std::size_t min_points_per_thread = std::size_t{1} << 16;

// The same points again, computed in runs of columns side by side on the pool's threads when the
// slice holds at least `min_points_per_piece` points per run: thinning reads memory all over the
// series, and each processor brings its own share of outstanding reads.
std::vector<SeriesPoint> thin_indexed(std::span<const SeriesPoint> points, const ThinningIndex& index,
                                      PointRange slice, double x0, double span, std::uint64_t columns,
                                      support::WorkerPool& pool,
                                      std::size_t min_points_per_piece = min_points_per_thread);

}  // namespace trovoplotter
