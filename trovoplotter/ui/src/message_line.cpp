// The message line: failures in red, notes in amber, wrapped to the central area's width.
#include <trovoplotter/ui/message_line.hpp>

#include <trovoplotter/ui/message_colours.hpp>

#include <imgui.h>

namespace trovoplotter {

// Draws the messages one below another and reports the button clicked as an index or an action.
// The list is const here, so removing a dismissed message is left to the caller. An empty list
// draws nothing, not even the separator.
MessageLineChoice show_message_line(const std::vector<AppMessage>& messages) {
    MessageLineChoice choice;
    if (messages.empty()) return choice;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const AppMessage& message = messages[i];
        // The buttons' labels repeat from row to row, so the index keeps their ids apart.
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::SmallButton("Dismiss")) choice.dismissed = i;
        if (message.action == MessageAction::DecodeWithDefaultAttributes) {
            ImGui::SameLine();
            if (ImGui::SmallButton("Decode with default attributes")) choice.action = message.action;
        }
        ImGui::SameLine();
        ImGui::PushStyleColor(ImGuiCol_Text, message.is_note ? note_colour() : failure_colour());
        ImGui::TextWrapped("%s", message.text.c_str());
        ImGui::PopStyleColor();
        ImGui::PopID();
    }
    ImGui::Separator();
    return choice;
}

}  // namespace trovoplotter
