// Restoring sessions and applying layouts.
#include <trovoplotter/core/session/restore_session.hpp>

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/app/display_name.hpp>
#include <trovoplotter/core/app/file_requests.hpp>
#include <trovoplotter/core/app/load_dbc.hpp>
#include <trovoplotter/core/app/shown_series.hpp>
#include <trovoplotter/core/app/signal_definition.hpp>
#include <trovoplotter/core/tree/node_description.hpp>

#include <support/utf8.hpp>

#include <utility>

namespace trovoplotter {
namespace {

// "log /data/drive.asc (not found)".
std::string lost_file(const char* kind, const std::filesystem::path& path, const char* why) {
    std::string text = kind;
    text += ' ';
    text += support::utf8::to_lossy(path.native());
    text += " (";
    text += why;
    text += ')';
    return text;
}

// The error_code overload does not throw on a file system error, so a path that cannot be examined
// counts as not found, as does a directory.
bool file_exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// "drive.trovo: could not restore: a; b".
void list_in_message_line(PlotterApp& app, const std::string& source, const char* what,
                          const std::vector<std::string>& items) {
    if (items.empty()) return;
    std::string text = source;
    text += ": ";
    text += what;
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += i == 0 ? " " : "; ";
        text += items[i];
    }
    report_failure(app.messages, MessageTopic::Session, std::move(text));
}

// Empties what came from files, starting with the job still under way. shown_file and
// selected_file are positions in asc_files, so they must be reset together with that list. The
// tree stays while there is live data, and the defined signals are left for the caller to replace.
void forget_files(PlotterApp& app) {
    abandon_pending_job(app);
    app.databases.clear();
    app.asc_files.clear();
    app.decode_cache.clear();
    app.failed_files.clear();
    app.active_data.reset();
    app.shown_file.reset();
    app.selected_file.reset();
    if (!app.live_data) app.tree.clear();
    app.plots.clear();
    app.pending_layout.reset();
    clear_messages(app.messages, MessageTopic::Dbc);
    clear_messages(app.messages, MessageTopic::Log);
    clear_messages(app.messages, MessageTopic::Session);
}

}  // namespace

// Rebuilds the record in dependent steps: clear, databases, logs, defined signals, layout, then
// the decode of the shown log. An item that cannot be restored is skipped and described in the
// result, and the rest carries on; the same descriptions go to the message line.
std::vector<std::string> restore_session(PlotterApp& app, const Session& session,
                                         const std::string& source, const RepaintHandle& repaint) {
    std::vector<std::string> lost;
    forget_files(app);
    app.missing_attributes = session.default_attributes ? trovo::MissingAttributes::UseBuiltIns
                                                        : trovo::MissingAttributes::Fail;

    // No log is listed yet, so loading decodes nothing.
    for (const SessionDatabase& database : session.databases) {
        if (!file_exists(database.path)) {
            lost.push_back(lost_file("database", database.path, "not found"));
            continue;
        }
        // Loading counts as successful only when the list has grown, and only then is back() the
        // entry that takes this channel and J1939 setting.
        const std::size_t before = app.databases.size();
        load_dbc(app, database.path, repaint);
        if (app.databases.size() == before) {
            lost.push_back(lost_file("database", database.path, "it does not load"));
            continue;
        }
        app.databases.back().channel = database.channel;
        app.databases.back().read_as_j1939 = database.read_as_j1939;
    }

    // Positions shift when a log is lost, so the shown one is translated: with logs a, b, c, a
    // missing and shown_log 2, the list becomes b, c and shown becomes 1.
    std::optional<std::size_t> shown;
    for (std::size_t i = 0; i < session.logs.size(); ++i) {
        const std::filesystem::path& log = session.logs[i];
        if (!file_exists(log)) {
            lost.push_back(lost_file("log", log, "not found"));
            continue;
        }
        // A log named twice in the session is listed once, and both mentions lead to the same
        // position.
        std::optional<std::size_t> position = listed_position(app, log);
        if (!position) {
            app.asc_files.push_back(log);
            position = app.asc_files.size() - 1;
        }
        if (session.shown_log == i) shown = position;
    }
    // When the session names no shown log, or that log was lost, the last one listed takes its
    // place.
    if (!shown && !app.asc_files.empty()) shown = app.asc_files.size() - 1;

    for (std::string& signal : restore_defined_signals(app, session.defined_signals, true))
        lost.push_back(std::move(signal));
    // The plots are only parked here; apply_pending_layout builds them once a data set is there.
    if (!session.plots.empty()) hold_layout(app, session.plots, source);
    if (shown) {
        app.selected_file = shown;
        start_or_use_cached(app, *shown, repaint);
    }
    follow_shown_data(app, repaint);
    list_in_message_line(app, source, "could not restore", lost);
    return lost;
}

// Works on a separate set and hands it over in one step at the end. With `replace` the set starts
// empty, otherwise from a copy of the current signals.
std::vector<std::string> restore_defined_signals(PlotterApp& app,
                                                 const std::vector<SessionSignal>& signals,
                                                 bool replace) {
    std::vector<std::string> lost;
    DefinedSignals next = replace ? DefinedSignals{} : *app.defined_signals;
    for (const SessionSignal& signal : signals) {
        // A signal with the same identifier and name is already in the set: the earlier one stays,
        // and this one is not reported as lost.
        if (next.find(signal.identifier, signal.signal.name) != nullptr) continue;
        const std::string why =
            next.add(signal.identifier, signal.channel, signal.frame_length, signal.signal);
        // An empty reason means that the signal was added.
        if (why.empty()) continue;
        std::string text = "signal ";
        text += signal.signal.name;
        text += " of ";
        text += key_in_hex(signal.identifier);
        text += " (";
        text += why;
        text += ')';
        lost.push_back(std::move(text));
    }
    use_defined_signals(app, std::move(next));
    return lost;
}

// Replaces any layout already waiting. Plot ids are drawn now, one per plot and in the same order,
// because build_plots later receives plots and ids as two parallel lists.
void hold_layout(PlotterApp& app, std::vector<LayoutPlot> layout, const std::string& source) {
    PendingLayout pending{std::move(layout), {}, source};
    for (std::size_t i = 0; i < pending.plots.size(); ++i)
        pending.ids.push_back(app.next_plot_id++);
    app.pending_layout = std::move(pending);
}

// Does nothing, and leaves the layout waiting, while live data is present, a job is pending or no
// data set is active. An empty result therefore means either that it is not yet applied or that
// every series was found.
std::vector<SeriesName> apply_pending_layout(PlotterApp& app, const RepaintHandle& repaint) {
    if (!app.pending_layout || app.live_data || app.pending_job || !app.active_data) return {};
    PendingLayout layout = std::move(*app.pending_layout);
    // Moving out of an optional leaves it engaged, so without this reset an emptied layout would
    // still count as pending and be applied again over the plots.
    app.pending_layout.reset();
    BuiltPlots built =
        build_plots(*app.active_data, *app.defined_signals, layout.plots, layout.ids);
    app.plots = std::move(built.plots);
    // Computed like any plotted series after a change of the shown data: small ones now, the rest
    // by a job.
    app.plotted_from = SeriesSource{};
    follow_shown_data(app, repaint);

    std::vector<std::string> missing;
    // The names are only read here, since the list itself is returned below. With none missing,
    // list_in_message_line reports nothing.
    for (const SeriesName& name : built.not_found) missing.push_back(series_name_text(name));
    std::string what = "not in ";
    what += app.shown_file ? display_name(app.asc_files[*app.shown_file])
                           : std::string("the log shown");
    what += ", not plotted:";
    list_in_message_line(app, layout.source, what.c_str(), missing);
    return std::move(built.not_found);
}

}  // namespace trovoplotter
