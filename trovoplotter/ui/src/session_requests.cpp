// Opening, saving and applying sessions as the menu, the keys and drops ask.
#include <trovoplotter/ui/session_requests.hpp>

#include <trovoplotter/core/app/display_name.hpp>
#include <trovoplotter/core/app/recent_files.hpp>
#include <trovoplotter/core/session/capture_session.hpp>
#include <trovoplotter/core/session/restore_session.hpp>
#include <trovoplotter/core/session/session_file.hpp>
#include <trovoplotter/ui/session_view.hpp>

#include <utility>

namespace trovoplotter {
namespace {

// Carries out the queued session requests: each one is resolved to a file, by its own path or a
// dialog, and then opened, saved or applied as a layout. Opening and applying share one reader,
// which reports failures in the session's message line and leaves the plots alone. Opening
// replaces the state and remembers the file as the current session; saving remembers it too, once
// written. Applying a layout takes over the plots and defined signals but not the current file. In
// each path the core state is handled before the view, because the view's ranges are matched to
// the plots.
const char* const session_filter_name = "trovoplotter sessions";
const char* const session_extension = "trovo";

std::optional<std::filesystem::path> file_to_open(const SessionRequest& request,
                                                  FileDialog& dialog) {
    // A request that brings its path, such as a dropped file, opens without a dialog.
    if (request.path) return request.path;
    const FileFilter filters[] = {{session_filter_name, {session_extension}}, {"All files", {}}};
    return dialog.open(filters);
}

std::optional<std::filesystem::path> file_to_save(const PlotterApp& app, FileDialog& dialog) {
    // Suggests the current session's own name, so that a copy starts from it.
    const std::string suggested =
        app.session_file ? display_name(*app.session_file) : std::string("session.trovo");
    std::optional<std::filesystem::path> path =
        dialog.save(session_filter_name, session_extension, suggested);
    // Sessions are recognised by their name's ending, on the command line and when dropped.
    if (path && !names_session(*path)) path->concat(".trovo");
    return path;
}

// The session in the file, or none with the reason in the message line.
std::optional<Session> read_or_report(PlotterApp& app, const std::filesystem::path& path) {
    support::Result<Session> session = read_session_file(path);
    if (!session) {
        report_failure(app.messages, MessageTopic::Session, session.error());
        return std::nullopt;
    }
    return std::move(session).value();
}

void open_session(PlotterApp& app, ViewState& view, const std::filesystem::path& path,
                  const RepaintHandle& repaint) {
    // Reading comes first, so a file that cannot be read leaves both the app and the view as they
    // were.
    const std::optional<Session> session = read_or_report(app, path);
    if (!session) return;
    restore_session(app, *session, display_name(path), repaint);
    app.session_file = path;
    note_recent_session(app, path);
    // Must follow restore_session: restore_view looks up the y ranges in the app's pending layout.
    restore_view(view, session->view, app);
}

void save_session(PlotterApp& app, const ViewState& view, const std::filesystem::path& path) {
    Session session = capture_session(app);
    // Must follow capture_session, as it writes the y ranges into the plots that call has put in
    // the session.
    capture_view(view, app, session);
    const support::Status written = write_session_file(path, session);
    if (!written) {
        // Returning here leaves `session_file` unchanged, so a failed save under a new name does
        // not redirect the next plain save.
        report_failure(app.messages, MessageTopic::Session, written.error());
        return;
    }
    clear_messages(app.messages, MessageTopic::Session);
    app.session_file = path;
    note_recent_session(app, path);
}

// The plots of another session on the log shown now, with their y ranges; the time range and the
// cursors belong to that session's log and stay as they are.
void apply_layout(PlotterApp& app, ViewState& view, const std::filesystem::path& path,
                  const RepaintHandle& repaint) {
    std::optional<Session> session = read_or_report(app, path);
    if (!session) return;
    // Cleared before the signals are restored; doing it later would wipe the report of lost
    // signals, which has the same topic.
    clear_messages(app.messages, MessageTopic::Session);
    // Its plots may show signals defined with it: they join those defined now.
    const std::vector<std::string> lost =
        restore_defined_signals(app, session->defined_signals, false);
    if (!lost.empty()) {
        std::string text = display_name(path);
        text += ": could not restore";
        for (std::size_t i = 0; i < lost.size(); ++i) {
            // Builds a text such as "a.trovo: could not restore X; Y".
            text += i == 0 ? " " : "; ";
            text += lost[i];
        }
        report_failure(app.messages, MessageTopic::Session, std::move(text));
    }
    app.plots.clear();
    hold_layout(app, std::move(session->plots), display_name(path));
    // Read while the layout is still pending, because pending_y_ranges returns nothing without
    // one. Applying the layout therefore comes last.
    view.plot_panel.restore = pending_y_ranges(app);
    apply_pending_layout(app, repaint);
}

}  // namespace

void execute_session_requests(PlotterApp& app, ViewState& view, FileDialog& dialog,
                              const RepaintHandle& repaint) {
    // The list is taken out of the view first, so a request queued while these run waits for the
    // next call and cannot disturb the loop. The clear is needed because a moved-from vector has
    // no guaranteed content.
    std::vector<SessionRequest> requests = std::move(view.session_requests);
    view.session_requests.clear();
    for (const SessionRequest& request : requests) {
        switch (request.kind) {
            case SessionRequest::Kind::Open:
                if (const auto path = file_to_open(request, dialog))
                    open_session(app, view, *path, repaint);
                break;
            case SessionRequest::Kind::Save:
            case SessionRequest::Kind::SaveAs: {
                std::optional<std::filesystem::path> path = request.path;
                // Save tries the request's path, then the current session's file, then the dialog.
                // SaveAs skips the middle step, so it asks even when a session is open.
                if (!path && request.kind == SessionRequest::Kind::Save) path = app.session_file;
                if (!path) path = file_to_save(app, dialog);
                if (path) save_session(app, view, *path);
                break;
            }
            case SessionRequest::Kind::ApplyLayout:
                if (const auto path = file_to_open(request, dialog))
                    apply_layout(app, view, *path, repaint);
                break;
        }
    }
    // One repaint covers the whole batch, including requests whose dialog was cancelled. The
    // handle may be empty.
    if (!requests.empty() && repaint) repaint();
}

}  // namespace trovoplotter
