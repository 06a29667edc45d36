// File requests: load a DBC, add a log, select a log.
#include <trovoplotter/core/app/file_requests.hpp>

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/app/load_dbc.hpp>

#include <type_traits>

namespace trovoplotter {
namespace {

bool has_dbc_extension(const std::filesystem::path& path) {
    std::string extension = path.extension().native();
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".dbc";
}

}  // namespace

void execute_file_requests(PlotterApp& app, const std::vector<FileRequest>& requests,
                           const RepaintHandle& repaint) {
    for (const FileRequest& request : requests) {
        std::visit(
            [&](const auto& r) {
                using R = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<R, LoadDbc>) {
                    load_dbc(app, r.path);
                } else if constexpr (std::is_same_v<R, AddAsc>) {
                    app.asc_files.push_back(r.path);
                    if (!app.selected_file) {
                        // Selected automatically: the job gets no repaint handle.
                        app.selected_file = app.asc_files.size() - 1;
                        start_or_use_cached(app, *app.selected_file, RepaintHandle{});
                    }
                } else {
                    // Clicking the selected file again reinstalls it, or restarts its job.
                    if (r.position >= app.asc_files.size()) return;
                    app.selected_file = r.position;
                    start_or_use_cached(app, r.position, repaint);
                }
            },
            request);
    }
}

std::vector<FileRequest> requests_for_dropped_files(const std::vector<std::filesystem::path>& paths) {
    std::vector<FileRequest> requests;
    requests.reserve(paths.size());
    for (const auto& path : paths) {
        if (has_dbc_extension(path)) {
            requests.emplace_back(LoadDbc{path});
        } else {
            requests.emplace_back(AddAsc{path});
        }
    }
    return requests;
}

}  // namespace trovoplotter
