// Start-up with a session among the command line's files: the session is restored first, then the
// other files are added to it as the command line adds them (apply_command_line).
#pragma once

#include <trovoplotter/core/app/startup.hpp>
#include <trovoplotter/core/session/session.hpp>

#include <optional>

namespace trovoplotter {

// Opens the session named on the command line (a file ending in ".trovo"; of several, the last),
// then acts on the rest of the line. Returns how the window showed the session, for the window to
// restore; none without a session, or when it cannot be opened (the message line says why).
std::optional<SessionView> apply_startup(PlotterApp& app, const CommandLine& line,
                                         const RepaintHandle& repaint,
                                         const OpenLiveCapture& open_live);

}  // namespace trovoplotter
