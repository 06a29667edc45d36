// The plots and their series in order, each series by name, as a session keeps them: taken from
// the plot list, and made into a plot list again for another data set, where a series the data set
// lacks is listed rather than silently dropped.
#pragma once

#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/plot_list/plot_group.hpp>
#include <trovoplotter/core/series/series_name.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace trovoplotter {

struct ValueRange {
    double lo = 0.0;
    double hi = 1.0;
    friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

struct LayoutSeries {
    SeriesName name;
    std::size_t colour = 0;
    TraceStyle style = TraceStyle::Auto;
    friend bool operator==(const LayoutSeries&, const LayoutSeries&) = default;
};

struct LayoutPlot {
    std::vector<LayoutSeries> series;
    // The y ranges the user set (left axis, right axis); none where y follows the data. The
    // window's to apply; the model only carries them.
    std::optional<ValueRange> y = std::nullopt;
    std::optional<ValueRange> y2 = std::nullopt;
    friend bool operator==(const LayoutPlot&, const LayoutPlot&) = default;
};

std::vector<LayoutPlot> layout_of(const std::vector<PlotGroup>& plots);

struct BuiltPlots {
    std::vector<PlotGroup> plots;       // series without points: the caller computes them
    std::vector<SeriesName> not_found;  // in layout order
};

// The plot list the layout describes in `data`: plot i takes ids[i] (ids holds one per plot of the
// layout). A series `data` lacks is left out and listed, as is a second series that names one
// already placed; a plot left without series is left out.
// Signals the user defined are looked up in `defined`.
BuiltPlots build_plots(const trovo::DataSet& data, const DefinedSignals& defined,
                       std::span<const LayoutPlot> layout, std::span<const PlotId> ids);

}  // namespace trovoplotter
