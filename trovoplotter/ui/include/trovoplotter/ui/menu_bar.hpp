// The menu bar along the top of the window: File (logs, databases, sessions, recent files,
// exports, quit), View (panels, cursors, zoom) and Help, every entry a command of the table in
// window_commands.hpp, with its shortcut and, when disabled, the reason in its tooltip.
#pragma once

#include <trovoplotter/ui/window_commands.hpp>

namespace trovoplotter {

// Draws the bar and runs what is chosen (commands only queue requests). Call first in the frame:
// the bar takes its height from the viewport's work area, which the window is laid out in.
void show_menu_bar(CommandTarget& target);

// The windows the Help menu opens: the list of shortcuts, and the version.
void show_help_windows(ViewState& view);

}  // namespace trovoplotter
