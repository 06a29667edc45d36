// Executing the Files tab's requests, and turning files dropped on the window into requests.
#pragma once

#include <trovoplotter/core/app/file_request.hpp>
#include <trovoplotter/core/app/plotter_app.hpp>

#include <filesystem>
#include <vector>

namespace trovoplotter {

// Runs the requests in queue order. `repaint` goes to the jobs started by a selection.
void execute_file_requests(PlotterApp& app, const std::vector<FileRequest>& requests,
                           const RepaintHandle& repaint);

// A file ending in ".dbc" (any case) is loaded as the DBC; any other is added as a log.
std::vector<FileRequest> requests_for_dropped_files(const std::vector<std::filesystem::path>& paths);

}  // namespace trovoplotter
