// Drawing the tree view: only the rows inside the window's visible range, and the context menu.
#include "tree_view_frame.hpp"

#include <algorithm>
#include <cmath>

namespace widgets::detail {

void TreeViewFrame::draw_rows(std::optional<std::uint32_t> hovered_row, bool held) {
    if (rows_.empty()) return;
    const ImGuiContext& g = *GImGui;
    ImDrawList* draw_list = window_->DrawList;
    const ImRect& clip = window_->ClipRect;
    const float first = std::max(0.0f, std::floor((clip.Min.y - origin_.y) / row_height_));
    const float last = std::min(static_cast<float>(rows_.size()), std::ceil((clip.Max.y - origin_.y) / row_height_));
    const bool dragging = press_ && press_->dragging;
    const ImU32 text_color = ImGui::GetColorU32(ImGuiCol_Text);
    const float text_offset = std::floor((row_height_ - g.FontSize) * 0.5f);

    for (auto row = static_cast<std::uint32_t>(first); static_cast<float>(row) < last; ++row) {
        const Node& node = nodes_[rows_[row]];
        const float top = row_top(row);
        const bool selected = state_.is_selected(node.id);
        const bool hovered = !dragging && hovered_row == row;
        if (selected || hovered) {
            const ImGuiCol color = (held && hovered) ? ImGuiCol_HeaderActive
                                   : hovered         ? ImGuiCol_HeaderHovered
                                                     : ImGuiCol_Header;
            draw_list->AddRectFilled(ImVec2(origin_.x, top), ImVec2(origin_.x + width_, top + row_height_),
                                     ImGui::GetColorU32(color));
        }
        const float x = depth_x(node.depth);
        if (node.directory) {
            const ImGuiDir direction = state_.is_open(node.id) ? ImGuiDir_Down : ImGuiDir_Right;
            ImGui::RenderArrow(draw_list, ImVec2(x + g.Style.FramePadding.x, top + text_offset + g.FontSize * 0.15f),
                               text_color, direction, 0.70f);
        }
        const char* label = labels_.data() + node.label_begin;
        // Through RenderText so that ImGui's text logging (copy to clipboard, tests) sees the labels.
        ImGui::RenderText(ImVec2(x + arrow_width_, top + text_offset), label, label + node.label_size, false);
    }
}

void TreeViewFrame::draw_context_menu() {
    const ImGuiID popup_id = ImHashStr("##context_menu", 0, view_id_);
    if (!ImGui::IsPopupOpen(popup_id, ImGuiPopupFlags_None)) return;
    const auto menu_node = state_.menu_node();
    const auto index = menu_node ? find(*menu_node) : std::nullopt;
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings;
    if (!ImGui::BeginPopupEx(popup_id, flags)) return;
    if (index && nodes_[*index].context_menu)
        (*nodes_[*index].context_menu)(nodes_[*index].id);
    else
        ImGui::CloseCurrentPopup();  // its node is gone
    ImGui::EndPopup();
}

}  // namespace widgets::detail
