// The window's own part of a session: the filter text, the cursors, the panel sizes and the plots'
// time and y ranges.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/core/session/session.hpp>
#include <trovoplotter/ui/view_state.hpp>

namespace trovoplotter {

// The window takes `saved`, and the y ranges of the plots the record's pending layout holds; the
// ranges wait until those plots are drawn with all their series.
void restore_view(ViewState& view, const SessionView& saved, const PlotterApp& app);

// The y ranges of the plots of the record's pending layout, by the ids they will have.
RestoredRanges pending_y_ranges(const PlotterApp& app);

// Adds how the window shows the record to a session captured from it.
void capture_view(const ViewState& view, const PlotterApp& app, Session& session);

}  // namespace trovoplotter
