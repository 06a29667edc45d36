// The menu bar and the windows of its Help menu.
#include <trovoplotter/ui/menu_bar.hpp>

#include <trovoplotter/core/app/display_name.hpp>
#include <trovoplotter/core/app/recent_files.hpp>

#include <support/utf8.hpp>

#include <imgui.h>

#include <string>

namespace trovoplotter {
namespace {

// Draws the main menu bar and the two windows opened from its Help menu. Ordinary entries take
// their label, shortcut and state from the command they stand for and run it when chosen. Recent
// files instead append a request to a queue in the target, so nothing is opened while the menu is
// being drawn. The help windows follow two flags in the view state, which their close buttons
// clear.
std::string path_text(const std::filesystem::path& path) {
    return support::utf8::to_lossy(path.native());
}

// ImGui reads "##" in a label as the start of its id; a file name may hold one.
std::string menu_label(const std::string& text) {
    std::string label;
    for (const char c : text) {
        // Compares with the label built so far, not with the input, so longer runs are split
        // throughout: "a##b" becomes "a# #b" and "###" becomes "# # #".
        if (c == '#' && !label.empty() && label.back() == '#') label += ' ';
        label += c;
    }
    return label;
}

// The state is read before the item is drawn, and a chosen command runs at once, so the tooltip
// below still describes the state from before it ran.
void command_item(CommandId id, CommandTarget& target) {
    const WindowCommand& command = window_command(id);
    const CommandState state = command_state(id, target.app, target.view);
    if (ImGui::MenuItem(command.label, command.shortcut, state.checked, state.enabled))
        run_command(id, target);
    // ImGui does not report a disabled item as hovered unless asked to, and the disabled item is
    // the one whose reason the user needs.
    if (!state.enabled && state.reason && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", state.reason);
}

// One kind's entries, named by the file, with the full path in the tooltip; a file that is gone
// is shown disabled.
void recent_entries(const char* heading, RecentKind kind, CommandTarget& target) {
    const auto& list = recent_list(target.app.recent_files, kind);
    ImGui::TextDisabled("%s", heading);
    if (list.empty()) {
        ImGui::Indent();
        ImGui::TextDisabled("(none)");
        ImGui::Unindent();
        return;
    }
    // The lists share one menu and each counts from 0, so the kind goes into the id as well:
    // without it the first log and the first database could clash if their files had the same
    // name.
    ImGui::PushID(static_cast<int>(kind));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::filesystem::path path = list[i];  // the list may change when it is chosen
        const bool missing = recent_file_missing(path);
        // Entries show only the file name, so two files of the same name in different folders have
        // equal labels; the index keeps their ids apart.
        ImGui::PushID(static_cast<int>(i));
        const bool chosen =
            ImGui::MenuItem(menu_label(display_name(path)).c_str(), nullptr, false, !missing);
        if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
            if (missing)
                ImGui::SetTooltip("File not found\n%s", path_text(path).c_str());
            else
                ImGui::SetTooltip("%s", path_text(path).c_str());
        }
        // Popped before the test below, so that skipping an entry that was not chosen leaves the
        // id stack balanced.
        ImGui::PopID();
        if (!chosen) continue;
        // Logs and databases go to the file requests, sessions to the view's own queue. Each
        // request gets the local copy of the path and does not depend on the list afterwards.
        switch (kind) {
            case RecentKind::Log: target.file_requests.emplace_back(AddAsc{path, true}); break;
            case RecentKind::Database: target.file_requests.emplace_back(LoadDbc{path}); break;
            case RecentKind::Session:
                target.view.session_requests.push_back({SessionRequest::Kind::Open, path});
                break;
        }
    }
    ImGui::PopID();
}

void file_menu(CommandTarget& target) {
    command_item(CommandId::OpenLog, target);
    command_item(CommandId::LoadDbc, target);
    ImGui::Separator();
    command_item(CommandId::OpenSession, target);
    command_item(CommandId::SaveSession, target);
    command_item(CommandId::SaveSessionAs, target);
    command_item(CommandId::ApplyLayout, target);
    ImGui::Separator();
    command_item(CommandId::SaveSignalsAsDbc, target);
    ImGui::Separator();
    // EndMenu belongs only to a BeginMenu that returned true, so it stays inside the block; the
    // same holds for the menus of the bar.
    if (ImGui::BeginMenu("Recent")) {
        recent_entries("Logs", RecentKind::Log, target);
        recent_entries("Databases", RecentKind::Database, target);
        recent_entries("Sessions", RecentKind::Session, target);
        ImGui::EndMenu();
    }
    ImGui::Separator();
    command_item(CommandId::ExportCsv, target);
    command_item(CommandId::SavePng, target);
    ImGui::Separator();
    command_item(CommandId::Quit, target);
}

void view_menu(CommandTarget& target) {
    command_item(CommandId::PlotList, target);
    command_item(CommandId::FramesView, target);
    command_item(CommandId::Cursors, target);
    ImGui::Separator();
    command_item(CommandId::ResetZoom, target);
}

void help_menu(CommandTarget& target) {
    command_item(CommandId::KeyboardShortcuts, target);
    command_item(CommandId::About, target);
}

}  // namespace

void show_menu_bar(CommandTarget& target) {
    if (!ImGui::BeginMainMenuBar()) return;
    if (ImGui::BeginMenu("File")) {
        file_menu(target);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("View")) {
        view_menu(target);
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Help")) {
        help_menu(target);
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
}

void show_help_windows(ViewState& view) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // The work area leaves out the main menu bar. With a work area at (0, 20) of 1000 by 600, the
    // centre is (500, 320).
    const ImVec2 centre(viewport->WorkPos.x + viewport->WorkSize.x / 2.0f,
                        viewport->WorkPos.y + viewport->WorkSize.y / 2.0f);
    if (view.shortcuts_shown) {
        // The pivot of one half puts the window's middle, not its corner, on the centre. The
        // position is set only when the window appears, so the user can move it afterwards.
        ImGui::SetNextWindowPos(centre, ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
        if (ImGui::Begin("Keyboard shortcuts", &view.shortcuts_shown,
                         ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoCollapse)) {
            if (ImGui::BeginTable("shortcuts", 2,
                                  ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV)) {
                for (const WindowCommand& command : window_commands()) {
                    // Commands without a shortcut have a null pointer here, which must not reach
                    // TextUnformatted.
                    if (!command.shortcut) continue;
                    ImGui::TableNextRow();
                    ImGui::TableNextColumn();
                    ImGui::TextUnformatted(command.shortcut);
                    ImGui::TableNextColumn();
                    ImGui::TextUnformatted(command.label);
                }
                ImGui::EndTable();
            }
        }
        // Unlike EndTable, End must follow Begin even when that returned false, so it stands
        // outside the block.
        ImGui::End();
    }
    if (view.about_shown) {
        ImGui::SetNextWindowPos(centre, ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
        if (ImGui::Begin("About trovoplotter", &view.about_shown,
                         ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoCollapse)) {
            ImGui::TextUnformatted("trovoplotter " TROVO_VERSION);
            ImGui::TextDisabled("A plotter for CAN logs, with Dear ImGui %s", IMGUI_VERSION);
        }
        ImGui::End();
    }
}

}  // namespace trovoplotter
