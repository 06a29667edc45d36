// What "Export CSV..." writes: every plotted series over the visible time range, in plot and
// series order, in the CSV of `trovo export`.
#pragma once

#include <trovoplotter/core/plot_list/plot_group.hpp>
#include <trovoplotter/core/series/series_csv.hpp>
#include <support/result.hpp>

#include <filesystem>
#include <span>
#include <vector>

namespace trovoplotter {

// The points of each plotted series with time in [x0, x1]; the spans point into `plots`.
std::vector<CsvSeries> visible_csv_series(std::span<const PlotGroup> plots, double x0, double x1);

// Writes them to `path`; the failure names the file and the reason.
support::Status export_visible_csv(const std::filesystem::path& path, std::span<const PlotGroup> plots, double x0,
                                   double x1);

}  // namespace trovoplotter
