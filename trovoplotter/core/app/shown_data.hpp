// Which data set the window shows, and the calendar time its time stamps count from.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>

#include <optional>

namespace trovoplotter {

// The live capture's data set while it runs, else the selected log's; none before either exists.
const trovo::DataSet* shown_data(const PlotterApp& app);

// The start time of the shown log, for wall-clock readouts; none for live capture, whose time
// stamps count seconds since it began, and none without data.
std::optional<trovo::DateTime> wall_clock_start(const PlotterApp& app);

}  // namespace trovoplotter
