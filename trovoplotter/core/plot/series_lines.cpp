// One series' lines for one frame: slice, thin, break, colour, label.
#include <trovoplotter/core/plot/series_lines.hpp>

#include <trovoplotter/core/plot/legend_label.hpp>
#include <trovoplotter/core/plot/line_pieces.hpp>
#include <trovoplotter/core/plot/plot_columns.hpp>
#include <trovoplotter/core/plot/thinning.hpp>

namespace trovoplotter {

SeriesLines build_series_lines(const PlottedSeries& series, double x0, double x1, double width,
                               std::optional<double> hover_time, support::WorkerPool* pool) {
    SeriesLines lines;
    const std::uint64_t columns = column_count(width);
    const double span = column_span(x0, x1, columns);
    const PointRange slice = visible_slice(series.points, x0, x1);
    lines.points = pool != nullptr ? thin_indexed(series.points, series.thinning, slice, x0, span, columns, *pool)
                                   : thin_indexed(series.points, series.thinning, slice, x0, span, columns);
    lines.pieces = break_into_pieces(lines.points, effective_gap_threshold(series.gap_threshold, span));
    lines.colour = series_colour(series.colour);
    lines.label = legend_label(series, hover_time);
    lines.steps = series.steps();
    // Thinned points are column extremes, not samples; unthinned ones are the samples themselves.
    lines.markers = lines.points.size() == slice.size() && !slice.empty() &&
                    static_cast<double>(slice.size()) * marker_spacing <= width;
    return lines;
}

std::vector<SeriesLines> build_plot_lines(std::span<const PlottedSeries> series, double x0,
                                          double x1, double width, std::optional<double> hover_time,
                                          support::WorkerPool* pool) {
    std::vector<SeriesLines> lines(series.size());
    // Whole series per thread only where that keeps the threads evenly loaded; one run per plot
    // instead of one per series saves the hand-overs. Short series are not worth a hand-over at all.
    const std::size_t threads = pool != nullptr ? pool->parallelism() : 1;
    std::size_t points = 0;
    for (const PlottedSeries& s : series) points += s.points.size();
    const bool spread_series = threads > 1 && series.size() > 1 && points >= threads * min_points_per_thread &&
                               (series.size() % threads == 0 || series.size() >= 4 * threads);
    if (spread_series) {
        pool->run(series.size(), [&](std::size_t k) {
            lines[k] = build_series_lines(series[k], x0, x1, width, hover_time);
        });
    } else {
        for (std::size_t k = 0; k < series.size(); ++k) {
            lines[k] = build_series_lines(series[k], x0, x1, width, hover_time, pool);
        }
    }
    return lines;
}

}  // namespace trovoplotter
