// Restoring a session into the record: databases, logs, the log shown, and the plots, which wait
// as a pending layout for the shown log's data set (it is decoded by a job). What cannot be
// restored (a file that is gone or does not load, a series the data lacks) is left out and listed
// in the message line; it never stops the rest.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/core/session/session.hpp>

#include <string>
#include <vector>

namespace trovoplotter {

// Replaces the databases, logs and plots with the session's (live capture is left alone). The log
// shown is the session's, or, when that one is gone, the last one left; its decode job starts, and
// the plots wait for it as the pending layout. `source` names the session in messages. Returns
// what could not be restored, as the message line lists it.
std::vector<std::string> restore_session(PlotterApp& app, const Session& session,
                                         const std::string& source, const RepaintHandle& repaint);

// Adds the session's signals defined by the user to those defined now (all of them replace those
// when `replace`); one of a name its identifier has already keeps the one defined now. Returns the
// ones that could not be defined, as the message line lists them.
std::vector<std::string> restore_defined_signals(PlotterApp& app,
                                                 const std::vector<SessionSignal>& signals,
                                                 bool replace);

// The plots of `layout` replace the plotted ones once a log's data set is shown (at once if one is,
// on the next apply_pending_layout); their ids are reserved now.
void hold_layout(PlotterApp& app, std::vector<LayoutPlot> layout, const std::string& source);

// Makes the pending layout the plot list when the shown log's data set is there (not during live
// capture or while a log decodes), computes its series, and lists the series the data lacks in the
// message line. Returns them; nothing when no layout was applied.
std::vector<SeriesName> apply_pending_layout(PlotterApp& app, const RepaintHandle& repaint);

}  // namespace trovoplotter
