// The "Files" tab: the DBC row, the ASC row and the list of added logs.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/core/app/file_request.hpp>
#include <trovoplotter/ui/file_dialog.hpp>

#include <vector>

namespace trovoplotter {

// Draws the tab and queues what the user asked for; a button click opens the dialog at once
// (the frame waits for it).
void show_files_tab(const PlotterApp& app, FileDialog& dialog, std::vector<FileRequest>& requests);

}  // namespace trovoplotter
