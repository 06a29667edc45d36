// Loading a DBC database into the record: all or nothing.
#include <trovoplotter/core/app/load_dbc.hpp>

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/app/shown_series.hpp>

#include <dbc/reader.hpp>
#include <support/utf8.hpp>

#include <utility>

namespace trovoplotter {

void load_dbc(PlotterApp& app, const std::filesystem::path& path, const RepaintHandle& repaint) {
    // A file that cannot be read or parsed leaves everything as it was: the Files tab keeps
    // showing the DBC still in use, and the message line says what went wrong.
    auto parsed = dbc::read_file(path);
    if (!parsed) {
        report_failure(app.messages, MessageTopic::Dbc, "Cannot load the DBC " + support::utf8::to_lossy(parsed.error()));
        return;
    }
    clear_messages(app.messages, MessageTopic::Dbc);

    // Jobs still decoding with the previous database keep their own reference to it.
    app.dbc = std::make_shared<const dbc::Database>(std::move(parsed).value());
    if (app.dbc_path != path) app.read_as_j1939 = false;
    app.dbc_path = path;
    // Everything decoded so far, and every failure, came from the previous database.
    app.decode_cache.clear();
    app.failed_files.clear();
    clear_messages(app.messages, MessageTopic::Log);
    abandon_pending_job(app);
    app.active_data.reset();
    app.shown_file.reset();
    app.tree.clear();
    // The plotted series came from a data set decoded with the previous database.
    follow_shown_data(app, repaint);
    if (app.selected_file) start_or_use_cached(app, *app.selected_file, repaint);
}

}  // namespace trovoplotter
