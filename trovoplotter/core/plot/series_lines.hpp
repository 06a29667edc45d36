// Everything the plot panel draws for one series on one frame: the visible points thinned to the
// plot's width, broken into pieces at gaps, with the series' colour and legend label.
#pragma once

#include <support/worker_pool.hpp>
#include <trovoplotter/core/plot/legend_label.hpp>
#include <trovoplotter/core/plot/series_colour.hpp>
#include <trovoplotter/core/plot/visible_slice.hpp>
#include <trovoplotter/core/plot_list/plotted_series.hpp>
#include <trovoplotter/core/series/series_point.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trovoplotter {

// Samples drawn at least this many points apart on average get a marker each, so that a deep zoom
// shows where the samples are.
inline constexpr double marker_spacing = 8.0;

struct SeriesLines {
    LegendLabel label;  // the first piece's name: the series' legend entry
    Srgb8 colour;
    std::vector<SeriesPoint> points;  // what is drawn, in order
    std::vector<PointRange> pieces;   // consecutive ranges of `points`, one line each; none draws nothing
    bool steps = false;               // sample and hold between the points of a piece
    bool markers = false;             // the points are samples drawn far apart
};

// For a plotted series, with the plot's time bounds [x0, x1], data-area width in points, and the
// hover time read at the start of the frame. With a pool, a long series is thinned on all of its
// threads.
SeriesLines build_series_lines(const PlottedSeries& series, double x0, double x1, double width,
                               std::optional<double> hover_time,
                               support::WorkerPool* pool = nullptr);

// The lines of every series of one plot, in order. With a pool, series are spread over its threads
// when there are enough of them to keep every thread busy (one run for the whole plot), otherwise
// each long series is split.
std::vector<SeriesLines> build_plot_lines(std::span<const PlottedSeries> series, double x0,
                                          double x1, double width, std::optional<double> hover_time,
                                          support::WorkerPool* pool = nullptr);

}  // namespace trovoplotter
