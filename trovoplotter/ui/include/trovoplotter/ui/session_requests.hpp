// Executing the queued session requests (open, save, save as, apply layout), with the file dialog
// where a request names no file.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/ui/file_dialog.hpp>
#include <trovoplotter/ui/view_state.hpp>

namespace trovoplotter {

// Runs the queued requests in order and empties the queue. A file that cannot be read or written
// changes nothing but the message line, which says why.
void execute_session_requests(PlotterApp& app, ViewState& view, FileDialog& dialog,
                              const RepaintHandle& repaint);

}  // namespace trovoplotter
