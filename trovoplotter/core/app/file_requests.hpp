// Executing the file requests, and turning files dropped on the window into requests.
#pragma once

#include <trovoplotter/core/app/file_request.hpp>
#include <trovoplotter/core/app/plotter_app.hpp>

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace trovoplotter {

// Runs the requests in queue order. `repaint` goes to the jobs started by a selection.
void execute_file_requests(PlotterApp& app, const std::vector<FileRequest>& requests,
                           const RepaintHandle& repaint);

// The position of `path` in asc_files: the same text, or another name of the same file.
std::optional<std::size_t> listed_position(const PlotterApp& app, const std::filesystem::path& path);

// Whether the file's name ends in `extension` (lower case, with its dot), in any case.
bool has_extension(const std::filesystem::path& path, std::string_view extension);

// Whether a file is a database by its name: it ends in ".dbc" (any case).
bool names_dbc(const std::filesystem::path& path);

// A file ending in ".dbc" (any case) is loaded as a database; any other is added as a log, whose
// reader the log library picks from the content.
std::vector<FileRequest> requests_for_dropped_files(const std::vector<std::filesystem::path>& paths);

}  // namespace trovoplotter
