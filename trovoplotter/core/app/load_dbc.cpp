// Loading a DBC database into the record: all or nothing.
#include <trovoplotter/core/app/plotter_app.hpp>

#include <dbc/reader.hpp>

#include <utility>

namespace trovoplotter {

void PlotterApp::load_dbc(const std::filesystem::path& path) {
    // A file that cannot be read or parsed leaves everything as it was, without a word: the
    // Files tab keeps showing the DBC still in use.
    auto parsed = dbc::read_file(path);
    if (!parsed) return;

    // Jobs still decoding with the previous database keep their own reference to it.
    dbc = std::make_shared<const dbc::Database>(std::move(parsed).value());
    dbc_path = path;
    // Everything decoded so far was decoded with the previous database.
    decode_cache.clear();
    pending_job.reset();
    active_data.reset();
    tree.clear();
    // Plots keep their points until the selected file's new data set refreshes them.
    if (selected_file) start_or_use_cached(*selected_file, RepaintHandle{});
}

}  // namespace trovoplotter
