// The window's actions in one table: what each is called, its shortcut, when it can run (and why
// not), and what it queues. The menu bar, the keys and the buttons all go through it, so a label,
// a shortcut or a rule cannot differ between them.
#pragma once

#include <trovoplotter/core/app/file_request.hpp>
#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/ui/file_dialog.hpp>
#include <trovoplotter/ui/view_state.hpp>

#include <imgui.h>

#include <span>
#include <vector>

namespace trovoplotter {

enum class CommandId {
    OpenLog,
    LoadDbc,
    OpenSession,
    SaveSession,
    SaveSessionAs,
    ApplyLayout,
    SaveSignalsAsDbc,
    ExportCsv,
    SavePng,
    Quit,
    PlotList,
    FramesView,
    Cursors,
    ResetZoom,
    KeyboardShortcuts,
    About,
    // Keys of the plots that act at the pointer; they have no menu entry.
    CursorAtPointerA,
    CursorAtPointerB,
    ClearCursors,
    PageUp,
    PageDown,
};

// A key with exactly these modifiers held. `key` is the window system's code (GLFW's: a letter's
// is its upper-case ASCII code); 0 means the table binds no key.
struct KeyChord {
    int key = 0;
    ImGuiKeyModFlags mods = ImGuiKeyModFlags_None;
};

struct WindowCommand {
    CommandId id;
    const char* label;     // as the menu and the shortcuts window show it
    const char* shortcut;  // as they show it; null: none
    // Pressed, the command runs. Keys shown but bound elsewhere have none here: the plot panel's
    // (they need the pointer's time), Ctrl+Q (the input queue sees it before any widget can keep
    // it) and the session keys.
    KeyChord key;
    bool toggle;  // the menu shows a check mark while it is on
};

// Every command, in the order the shortcuts window lists them.
std::span<const WindowCommand> window_commands();
const WindowCommand& window_command(CommandId id);

struct CommandState {
    bool enabled = true;
    const char* reason = nullptr;  // why it is disabled, for its tooltip
    bool checked = false;          // a toggle that is on
};

CommandState command_state(CommandId id, const PlotterApp& app, const ViewState& view);

// What a command changes or queues: the window's state, the file requests of this frame, the
// session requests. A command that asks for a file opens the dialog at once (the frame waits).
struct CommandTarget {
    const PlotterApp& app;
    ViewState& view;
    FileDialog& dialog;
    std::vector<FileRequest>& file_requests;
};

// Runs `id` if it is enabled; returns whether it ran.
bool run_command(CommandId id, CommandTarget& target);

// Runs the commands whose keys were pressed this frame; none while a text field or a popup (a
// menu, the decoding modal) has the keyboard.
void run_command_keys(CommandTarget& target);

}  // namespace trovoplotter
