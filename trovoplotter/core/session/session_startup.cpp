// The command line's session, then its other files.
#include <trovoplotter/core/session/session_startup.hpp>

#include <trovoplotter/core/app/display_name.hpp>
#include <trovoplotter/core/session/restore_session.hpp>
#include <trovoplotter/core/session/session_file.hpp>

#include <utility>

namespace trovoplotter {

// Splits the positional arguments with names_session: session names are removed from a copy of the
// line, so apply_command_line does not get them, while the untouched original is scanned for the
// last one. A session that cannot be read is reported and leaves session_file as it was, and the
// rest of the line is acted on either way.
std::optional<SessionView> apply_startup(PlotterApp& app, const CommandLine& line,
                                         const RepaintHandle& repaint,
                                         const OpenLiveCapture& open_live) {
    CommandLine rest = line;
    std::erase_if(rest.positional,
                  [](const std::string& argument) { return names_session(argument); });
    std::optional<std::filesystem::path> session_path;
    for (const std::string& argument : line.positional) {
        if (names_session(argument)) session_path = argument;
    }
    std::optional<SessionView> view;
    if (session_path) {
        support::Result<Session> session = read_session_file(*session_path);
        if (session) {
            restore_session(app, *session, display_name(*session_path), repaint);
            app.session_file = *session_path;
            // Moved out last, since restore_session above needs the session whole.
            view = std::move(session->view);
        } else {
            report_failure(app.messages, MessageTopic::Session, session.error());
        }
    }
    apply_command_line(app, rest, repaint, open_live);
    return view;
}

}  // namespace trovoplotter
