// The "Files" tab.
#include <trovoplotter/ui/files_tab.hpp>

#include <trovoplotter/core/app/display_name.hpp>

#include <imgui.h>

#include <string>

namespace trovoplotter {

void show_files_tab(const PlotterApp& app, FileDialog& dialog, std::vector<FileRequest>& requests) {
    if (ImGui::Button("Load DBC")) {
        if (auto path = dialog.open("DBC files", "dbc")) requests.emplace_back(LoadDbc{std::move(*path)});
    }
    ImGui::SameLine();
    const std::string dbc_label = app.dbc_path ? dbc_display_name(*app.dbc_path) : "(none)";
    ImGui::TextUnformatted(dbc_label.c_str());

    ImGui::Separator();

    if (ImGui::Button("Add ASC")) {
        if (auto path = dialog.open("ASC files", "asc")) requests.emplace_back(AddAsc{std::move(*path)});
    }
    ImGui::SameLine();
    const std::string count = std::to_string(app.asc_files.size()) + " file(s)";
    ImGui::TextUnformatted(count.c_str());

    ImGui::BeginChild("file_list", ImVec2(0.0f, 0.0f));
    for (std::size_t i = 0; i < app.asc_files.size(); ++i) {
        // The position keeps ids unique when one path is listed twice.
        ImGui::PushID(static_cast<int>(i));
        // The name is drawn as plain text over an unlabelled selectable: ImGui would read "##" in
        // a file name as the start of an id.
        const ImVec2 row = ImGui::GetCursorPos();
        if (ImGui::Selectable("##entry", app.selected_file == i)) requests.emplace_back(SelectFile{i});
        ImGui::SetCursorPos(row);
        ImGui::TextUnformatted(display_name(app.asc_files[i]).c_str());
        ImGui::PopID();
    }
    ImGui::EndChild();
}

}  // namespace trovoplotter
