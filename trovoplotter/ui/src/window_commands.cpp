// The command table and its rules.
#include <trovoplotter/ui/window_commands.hpp>

#include <trovoplotter/core/app/shown_data.hpp>
#include <trovoplotter/ui/files_tab.hpp>

#include <imgui_internal.h>

#include <algorithm>
#include <cstdlib>

namespace trovoplotter {
namespace {

constexpr ImGuiKeyModFlags none = ImGuiKeyModFlags_None;
constexpr ImGuiKeyModFlags ctrl = ImGuiKeyModFlags_Ctrl;

// Letters are GLFW's codes, their upper-case ASCII codes.
constexpr WindowCommand commands[] = {
    {CommandId::OpenLog, "Open log\u2026", "Ctrl+O", {'O', ctrl}, false},
    {CommandId::LoadDbc, "Load DBC\u2026", nullptr, {}, false},
    {CommandId::OpenSession, "Open session\u2026", "Ctrl+Shift+O", {}, false},
    {CommandId::SaveSession, "Save session\u2026", "Ctrl+Shift+S", {}, false},
    {CommandId::SaveSessionAs, "Save session as\u2026", nullptr, {}, false},
    {CommandId::ApplyLayout, "Apply layout to this log\u2026", nullptr, {}, false},
    {CommandId::SaveSignalsAsDbc, "Save signals as DBC\u2026", nullptr, {}, false},
    {CommandId::ExportCsv, "Export CSV\u2026", "Ctrl+E", {'E', ctrl}, false},
    {CommandId::SavePng, "Save PNG\u2026", "Ctrl+S", {'S', ctrl}, false},
    {CommandId::Quit, "Quit", "Ctrl+Q", {}, false},
    {CommandId::PlotList, "Plot list", nullptr, {}, true},
    {CommandId::FramesView, "Frames view", "F", {'F', none}, true},
    {CommandId::Cursors, "Cursors", "A, B, Esc", {}, true},
    {CommandId::ResetZoom, "Reset zoom", nullptr, {}, false},
    {CommandId::KeyboardShortcuts, "Keyboard shortcuts", nullptr, {}, false},
    {CommandId::About, "About trovoplotter", nullptr, {}, false},
    {CommandId::CursorAtPointerA, "Cursor A at the pointer", "A", {}, false},
    {CommandId::CursorAtPointerB, "Cursor B at the pointer", "B", {}, false},
    {CommandId::ClearCursors, "Clear cursors", "Esc", {}, false},
    {CommandId::PageUp, "Scroll the plots a page up", "Page Up", {}, false},
    {CommandId::PageDown, "Scroll the plots a page down", "Page Down", {}, false},
};

constexpr const char* needs_log = "Needs a shown log: open one first.";
constexpr const char* needs_plot = "Nothing is plotted: click a signal in the Signals tab first.";
constexpr const char* needs_defined =
    "No signals defined yet: drag over an identifier's bits in the frames view (F).";

// Plot includes Log: command_state asks for shown data for either of them, and for a plot after
// that.
enum class Needs { Nothing, Log, Plot };

// A command left out here counts as needing nothing. SaveSignalsAsDbc is one of these, and its own
// condition is tested in command_state.
Needs needs(CommandId id) {
    switch (id) {
        case CommandId::SaveSession:
        case CommandId::SaveSessionAs:
        case CommandId::ApplyLayout: return Needs::Log;
        case CommandId::ExportCsv:
        case CommandId::SavePng:
        case CommandId::ResetZoom:
        case CommandId::Cursors:
        case CommandId::CursorAtPointerA:
        case CommandId::CursorAtPointerB:
        case CommandId::ClearCursors:
        case CommandId::PageUp:
        case CommandId::PageDown: return Needs::Plot;
        default: return Needs::Nothing;
    }
}

// Requests are appended, so several made in one frame keep their order.
void queue_session(ViewState& view, SessionRequest::Kind kind) {
    view.session_requests.push_back({kind, {}});
}

// On: A and B at a third and two thirds of the plots' time range. Off: both cleared.
void toggle_cursors(ViewState& view) {
    PlotCursors& cursors = view.cursors;
    // One cursor alone counts as on, so toggling then clears it rather than adding the other. With
    // both off and no visible range known, nothing changes.
    if (cursors.a || cursors.b) {
        cursors.a = cursors.b = std::nullopt;
    } else if (view.visible_range) {
        // For a range from 10 to 40 the span is 30, which puts A at 20 and B at 30.
        const double span = view.visible_range->to - view.visible_range->from;
        cursors.a = view.visible_range->from + span / 3.0;
        cursors.b = view.visible_range->from + span * 2.0 / 3.0;
    }
}

// True in the frame the chord's key goes down, with exactly its modifiers held. Rows of the table
// with an empty chord have key 0 and never match, even where their shortcut text names a key.
bool chord_pressed(const KeyChord& chord, const ImGuiIO& io) {
    if (chord.key == 0) return false;
    const ImGuiKeyModFlags held =
        (io.KeyCtrl ? ImGuiKeyModFlags_Ctrl : 0) | (io.KeyShift ? ImGuiKeyModFlags_Shift : 0) |
        (io.KeyAlt ? ImGuiKeyModFlags_Alt : 0) | (io.KeySuper ? ImGuiKeyModFlags_Super : 0);
    // Equality, not a mask test: Ctrl+Shift+S doesn't count as Ctrl+S, and F with Ctrl held
    // doesn't toggle the frames view. The false turns key repeat off, or a held F would flip the
    // view again and again.
    return held == chord.mods && ImGui::IsKeyPressed(chord.key, false);
}

}  // namespace

// The span points into the constant table, so it stays valid for the whole run and keeps the
// table's order.
std::span<const WindowCommand> window_commands() { return commands; }

// The reference is to the table's own row and can be kept. An id without a row ends the program
// instead of returning some other command.
const WindowCommand& window_command(CommandId id) {
    const auto found = std::find_if(std::begin(commands), std::end(commands),
                                    [id](const WindowCommand& c) { return c.id == id; });
    if (found == std::end(commands)) std::abort();  // every id has its row
    return *found;
}

// Whether the command can run now, why not, and whether its check mark is set. This function only
// ever turns `enabled` off, so it relies on CommandState starting out enabled.
CommandState command_state(CommandId id, const PlotterApp& app, const ViewState& view) {
    CommandState state;
    const Needs need = needs(id);
    // The log is tested before the plots, so with neither present PageUp gives the missing log as
    // its reason, the step the user has to take first.
    if (need != Needs::Nothing && !shown_data(app)) {
        state.enabled = false;
        state.reason = needs_log;
    } else if (need == Needs::Plot && app.plots.empty()) {
        state.enabled = false;
        state.reason = needs_plot;
    }
    // Independent of the shown log: signals defined earlier can be saved with no log open.
    if (id == CommandId::SaveSignalsAsDbc && app.defined_signals->signals.empty()) {
        state.enabled = false;
        state.reason = needs_defined;
    }
    // The cases are the rows whose last table field is true; a new command that can be checked
    // needs both.
    switch (id) {
        case CommandId::PlotList: state.checked = view.plot_list_shown; break;
        case CommandId::FramesView: state.checked = view.frames.shown; break;
        case CommandId::Cursors: state.checked = view.cursors.a || view.cursors.b; break;
        default: break;
    }
    return state;
}

// Returns whether the command was acted on. For those that ask for a file, true says nothing about
// whether one was chosen.
bool run_command(CommandId id, CommandTarget& target) {
    // Tested again here because a key reaches this function without passing a greyed-out menu
    // entry: Ctrl+E with nothing plotted ends at this line.
    if (!command_state(id, target.app, target.view).enabled) return false;
    ViewState& view = target.view;
    // There is no default, so a compiler that checks switches over enums can point out an id added
    // without a case.
    switch (id) {
        case CommandId::OpenLog: ask_for_log(target.dialog, target.file_requests, true); break;
        case CommandId::LoadDbc: ask_for_dbc(target.dialog, target.file_requests); break;
        case CommandId::OpenSession: queue_session(view, SessionRequest::Kind::Open); break;
        case CommandId::SaveSession: queue_session(view, SessionRequest::Kind::Save); break;
        case CommandId::SaveSessionAs: queue_session(view, SessionRequest::Kind::SaveAs); break;
        case CommandId::ApplyLayout: queue_session(view, SessionRequest::Kind::ApplyLayout); break;
        case CommandId::SaveSignalsAsDbc:
            ask_where_to_save_signals(target.dialog, target.file_requests);
            break;
        case CommandId::ExportCsv:
            // The plot panel holds one queued command, so a second one queued before it is taken
            // replaces the first.
            view.plot_panel.queued_command = PlotPanelCommand::ExportCsv;
            break;
        case CommandId::SavePng: view.plot_panel.queued_command = PlotPanelCommand::SavePng; break;
        case CommandId::Quit: view.quit_requested = true; break;
        case CommandId::PlotList: view.plot_list_shown = !view.plot_list_shown; break;
        case CommandId::FramesView: view.frames.shown = !view.frames.shown; break;
        case CommandId::Cursors: toggle_cursors(view); break;
        case CommandId::ResetZoom: view.plot_panel.reset_zoom = true; break;
        case CommandId::KeyboardShortcuts: view.shortcuts_shown = true; break;
        case CommandId::About: view.about_shown = true; break;
        case CommandId::ClearCursors: view.cursors.a = view.cursors.b = std::nullopt; break;
        // They act at the pointer's time, which only the plot panel knows.
        case CommandId::CursorAtPointerA:
        case CommandId::CursorAtPointerB:
        case CommandId::PageUp:
        case CommandId::PageDown: return false;
    }
    return true;
}

// Runs the commands whose chord was pressed in this frame. It must be called within an ImGui
// frame, as the key state is that of the current one.
void run_command_keys(CommandTarget& target) {
    const ImGuiIO& io = ImGui::GetIO();
    // An F typed into a text field is a letter, not the frames view's key, and an open popup or
    // modal keeps the keys from acting on the window behind it.
    if (io.WantTextInput ||
        ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        return;
    for (const WindowCommand& command : commands) {
        // The result is ignored: the key of a disabled command simply does nothing.
        if (chord_pressed(command.key, io)) run_command(command.id, target);
    }
}

}  // namespace trovoplotter
