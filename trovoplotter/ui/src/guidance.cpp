// Texts of the empty states.
#include <trovoplotter/ui/guidance.hpp>

#include <trovoplotter/core/app/display_name.hpp>
#include <trovoplotter/core/tree/tree_filter.hpp>

#include <imgui.h>

namespace trovoplotter {
namespace {

// Writes the hints shown when there is nothing to draw, working out from the application's state
// what the user can do next. One pair of functions serves the central area: a test for having
// neither plots nor data, and the guide itself. The other pair serves the tree: one picks a single
// sentence, the other prints it. They only read the state.
void bullet(const char* text) {
    ImGui::Bullet();
    ImGui::TextUnformatted(text);
}

}  // namespace

// One plot is enough to return false, even with no data behind it, and so is data with no plot
// yet.
bool wants_central_guide(const PlotterApp& app) {
    return app.plots.empty() && !app.active_data && !app.live_data;
}

void show_central_guide(const PlotterApp& app) {
    if (app.pending_job) return;  // the decoding modal covers the area and says what happens
    ImGui::Dummy(ImVec2(0.0f, ImGui::GetFontSize()));
    ImGui::Indent(ImGui::GetFontSize());
    if (app.selected_file) {
        // Listed but not shown: its decode failed, and the message line says why.
        ImGui::TextUnformatted("The selected log could not be shown; the message above says why.");
        ImGui::TextDisabled("Pick or add another log in the Files tab, or drop one on this window.");
    } else {
        ImGui::TextUnformatted(
            "To begin, open a CAN log (Vector ASC or BLF, MF4, PEAK trace, candump):");
        bullet("in the Files tab, with \"Add ASC\";");
        bullet("on the command line: trovoplotter [FILE.dbc...] LOG;");
        bullet("or drop the log file on this window.");
        ImGui::Spacing();
        ImGui::TextDisabled(
            app.databases.empty()
                ? "Without a database every identifier shows its data bytes; load DBC files to "
                  "name them."
                : "Its messages then appear in the Signals tab; a click plots a signal.");
    }
    ImGui::Unindent(ImGui::GetFontSize());
}

// The first test that holds wins. A tree that has nodes can only look empty because of the filter,
// so that comes first; a pending job comes before the selected file, so a log still being decoded
// is not reported as failed.
std::string empty_tree_reason(const PlotterApp& app, std::string_view filter_text) {
    if (!app.tree.empty()) {
        return "Nothing matches \"" + std::string(filter_pattern(filter_text)) + "\".";
    }
    if (app.live_data) return "Waiting for frames.";
    if (app.pending_job) return "Decoding...";
    if (!app.active_data && app.selected_file) return "The selected log could not be decoded.";
    if (!app.active_data) return "No log shown yet: add one in the Files tab.";
    return "The log holds no frames.";
}

void show_empty_tree_guide(const PlotterApp& app, std::string_view filter_text) {
    ImGui::PushTextWrapPos(0.0f);
    // The sentence may quote the user's filter, so it goes through "%s": a percent sign typed
    // there must not be read as a format.
    ImGui::TextDisabled("%s", empty_tree_reason(app, filter_text).c_str());
    ImGui::PopTextWrapPos();
}

}  // namespace trovoplotter
