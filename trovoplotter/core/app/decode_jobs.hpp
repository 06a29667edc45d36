// Decode jobs: a detached thread per decoded file, the cache of finished data sets, making a
// cached data set the shown one, and the hand-over of a job's result at the start of every frame.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>

#include <cstddef>

namespace trovoplotter {

// Shows the file at `position` from the cache, or starts a decode job for it. Does nothing
// without a DBC. `position` must lie inside asc_files.
void start_or_use_cached(PlotterApp& app, std::size_t position, const RepaintHandle& repaint);

// Makes the cached data set of the file at `position` the shown one: tree, plotted series and
// active_data all follow it. Does nothing without a DBC or a cached data set. `position` must lie
// inside asc_files.
void activate_decoded(PlotterApp& app, std::size_t position);

// Looks at the pending job's channel without waiting. A data set is cached under the job's
// path and shown if its file is still selected. A failure (or a job that ended without a word)
// clears the job and puts the reason into `message`, so the decoding modal goes away.
void take_decode_result(PlotterApp& app);

}  // namespace trovoplotter
