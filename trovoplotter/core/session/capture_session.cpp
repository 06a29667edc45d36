// Taking a session from the record.
#include <trovoplotter/core/session/capture_session.hpp>

namespace trovoplotter {

// Copies the lasting parts of the app's record into a Session by value, changing nothing in the
// app.
Session capture_session(const PlotterApp& app) {
    Session session;
    for (const LoadedDbc& database : app.databases) {
        session.databases.push_back({database.path, database.channel, database.read_as_j1939});
    }
    session.default_attributes = app.missing_attributes == trovo::MissingAttributes::UseBuiltIns;
    for (const DefinedSignal& defined : app.defined_signals->signals) {
        session.defined_signals.push_back(
            {defined.identifier, defined.channel, defined.frame_length, defined.metadata.signal});
    }
    session.logs = app.asc_files;
    // This position counts in app.asc_files, copied whole above, so it fits session.logs
    // unchanged. It stays empty when no log is selected or shown.
    session.shown_log = app.selected_file ? app.selected_file : app.shown_file;
    session.plots = app.pending_layout ? app.pending_layout->plots : layout_of(app.plots);
    return session;
}

}  // namespace trovoplotter
