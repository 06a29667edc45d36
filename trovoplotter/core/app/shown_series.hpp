// Plotted series belong to the data the window shows. Whenever that changes (another log shown, a
// decode finished, a DBC loaded, a log removed, live capture started), every plotted series is
// computed again from it, or stays in its plot without points, marked as absent, where the shown
// data lacks it. Long series are computed by a job thread, so the window never stands still: they
// show no points (and their plot a busy sign) until their result arrives.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>

#include <cstddef>
#include <functional>
#include <string>

namespace trovoplotter {

// Series computed on the interface thread at one go may run through this many frames together;
// the others wait for a job.
inline constexpr std::size_t series_job_frames = 500'000;

// Recomputes every plotted series when the shown data is not the one they were computed from;
// cheap when it is. The frame loop calls it every frame, after everything that may change the
// shown data, so that no view ever shows points of data no longer shown.
void follow_shown_data(PlotterApp& app, const RepaintHandle& repaint);

// Plots the series `key` names from the shown data (the live data set while capture runs), placed
// by its unit; a long one is placed at once and computed by a job. Nothing when there is no shown
// data or it lacks the series.
void plot_new_series(PlotterApp& app, SeriesKey key, const RepaintHandle& repaint);

// Computes the plotted series `which` selects again from the shown data, as their definition
// changed: at once or by a job, as when the shown data changes.
void recompute_series(PlotterApp& app, const std::function<bool(SeriesKey)>& which,
                      const RepaintHandle& repaint);

// Takes over the series that jobs have finished, without waiting; results no series waits for any
// more are dropped.
void take_series_results(PlotterApp& app);

// Whether a series job is still running.
bool computing_series(const PlotterApp& app);

// What the shown data is called where a series is absent from it: the log's file name, "the live
// capture", or nothing shown.
std::string absence_text(const PlotterApp& app);

}  // namespace trovoplotter
