// The "Files" tab: the DBC row, the attribute choice, the store cache, the log row and the list of
// added logs.
#pragma once

#include <trovoplotter/core/app/file_request.hpp>
#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/ui/file_dialog.hpp>

#include <vector>

namespace trovoplotter {

// What the two dialogs offer.
std::vector<FileFilter> dbc_file_filters();
std::vector<FileFilter> log_file_filters();

// Ask for a database or a log in a dialog and queue loading or adding the file chosen: what the
// tab's buttons and the menu's entries do. `show`: the log is shown at once.
void ask_for_dbc(FileDialog& dialog, std::vector<FileRequest>& requests);
// Asks where to save the signals the user defined, as a DBC file.
void ask_where_to_save_signals(FileDialog& dialog, std::vector<FileRequest>& requests);
void ask_for_log(FileDialog& dialog, std::vector<FileRequest>& requests, bool show);

// Draws the tab and queues what the user asked for; a button click opens the dialog at once
// (the frame waits for it).
void show_files_tab(const PlotterApp& app, FileDialog& dialog, std::vector<FileRequest>& requests);

}  // namespace trovoplotter
