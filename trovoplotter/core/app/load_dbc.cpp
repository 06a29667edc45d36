// Loading a DBC database into the record: all or nothing.
#include <trovoplotter/core/app/load_dbc.hpp>

#include <trovoplotter/core/app/decode_jobs.hpp>

#include <dbc/reader.hpp>

#include <utility>

namespace trovoplotter {

void load_dbc(PlotterApp& app, const std::filesystem::path& path) {
    // A file that cannot be read or parsed leaves everything as it was, without a word: the
    // Files tab keeps showing the DBC still in use.
    auto parsed = dbc::read_file(path);
    if (!parsed) return;

    // Jobs still decoding with the previous database keep their own reference to it.
    app.dbc = std::make_shared<const dbc::Database>(std::move(parsed).value());
    app.dbc_path = path;
    // Everything decoded so far was decoded with the previous database.
    app.decode_cache.clear();
    app.pending_job.reset();
    app.active_data.reset();
    app.tree.clear();
    // Plots keep their points until the selected file's new data set refreshes them.
    if (app.selected_file) start_or_use_cached(app, *app.selected_file, RepaintHandle{});
}

}  // namespace trovoplotter
