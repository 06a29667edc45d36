// Decode jobs: a detached thread per decoded file, the cache of finished data sets, making a
// cached data set the shown one, the hand-over of a job's result at the start of every frame, and
// cancelling a job.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>

#include <cstddef>

namespace trovoplotter {

// Shows the file at `position` from the cache, or starts a decode job for it with the loaded
// databases, or none (a job already pending is told to stop, and its result is lost). `position`
// must lie inside asc_files.
void start_or_use_cached(PlotterApp& app, std::size_t position, const RepaintHandle& repaint);

// Makes the cached data set of the file at `position` the shown one: tree, plotted series and
// active_data all follow it, and the message line shows the data set's notes. Does nothing
// without a cached data set. `position` must lie inside asc_files.
void activate_decoded(PlotterApp& app, std::size_t position);

// Looks at the pending job's channel without waiting. A data set is cached under the job's
// path and shown if its file is still selected. A failure (or a job that ended without a word)
// clears the job, marks the file as failed and posts the reason, so the decoding modal goes away.
// Then logs decoded again because their store was damaged replace the cached (and shown) data
// set, with a note.
void take_decode_result(PlotterApp& app);

// The user gave up waiting: the job is told to stop, nothing of it is cached, and the file shown
// before stays shown (and selected).
void cancel_decode(PlotterApp& app);

// Forgets the pending job (telling its workers to stop); its result can no longer arrive.
void abandon_pending_job(PlotterApp& app);

// Whether a DBC without the attribute defaults decoding needs falls back to built-ins. When the
// choice matters to the loaded DBC, everything decoded under the other choice is dropped (the
// shown data set too) and the selected file is decoded again.
void use_default_attributes(PlotterApp& app, bool on, const RepaintHandle& repaint);

// Everything decoded so far, and every failure, came from another choice of how to decode (other
// databases, or other choices for them): the shown data set goes too, and the selected file is
// decoded again.
void decode_everything_again(PlotterApp& app, const RepaintHandle& repaint);

}  // namespace trovoplotter
