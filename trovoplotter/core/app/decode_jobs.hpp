// The hand-over of a decode job's result to the record, run at the start of every frame.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>

#include <ostream>

namespace trovoplotter {

// Looks at the pending job's channel without waiting. A data set is cached under the job's
// path and shown if its file is still selected. A failure (or a job that ended without a word)
// clears the job and puts the reason into `message`, so the decoding modal goes away.
void take_decode_result(PlotterApp& app);

}  // namespace trovoplotter
