// Drawing the tree view: only the rows inside the window's visible range, the context menu and
// the tooltip of the row under the pointer.
#include "tree_view_frame.hpp"

#include <widgets/text_fit.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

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
    const ImU32 detail_color = ImGui::GetColorU32(ImGuiCol_TextDisabled);
    // The disabled grey is lost on a highlighted row: dimmed text reads there.
    const ImU32 highlighted_detail_color = ImGui::GetColorU32(ImGuiCol_Text, 0.7f);
    const float text_offset = std::floor((row_height_ - g.FontSize) * 0.5f);
    const float swatch_size = std::floor(g.FontSize * 0.6f);
    const float right = origin_.x + width_ - g.Style.FramePadding.x;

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
        float label_x = x + arrow_width_;
        if (node.directory) {
            const ImGuiDir direction = state_.is_open(node.id) ? ImGuiDir_Down : ImGuiDir_Right;
            ImGui::RenderArrow(draw_list, ImVec2(x + g.Style.FramePadding.x, top + text_offset + g.FontSize * 0.15f),
                               text_color, direction, 0.70f);
        }
        if (node.swatch != 0) {
            // A leaf has the arrow's room free; a directory's swatch follows its arrow.
            const float swatch_x = node.directory ? label_x : x + (arrow_width_ - swatch_size) * 0.5f;
            const float swatch_y = top + std::floor((row_height_ - swatch_size) * 0.5f);
            draw_list->AddRectFilled(ImVec2(swatch_x, swatch_y), ImVec2(swatch_x + swatch_size, swatch_y + swatch_size),
                                     node.swatch, 2.0f);
            if (node.directory) label_x += swatch_size + g.Style.ItemInnerSpacing.x;
        }
        float label_right = right;
        if (node.detail_size > 0) {
            const char* detail = labels_.data() + node.detail_begin;
            const float detail_width = ImGui::CalcTextSize(detail, detail + node.detail_size).x;
            const float detail_x = std::max(label_x, right - detail_width);
            draw_list->AddText(ImVec2(detail_x, top + text_offset), selected || hovered ? highlighted_detail_color : detail_color,
                               detail, detail + node.detail_size);
            label_right = detail_x - g.Style.ItemSpacing.x;
        }
        const std::string_view label(labels_.data() + node.label_begin, node.label_size);
        // Cut in the middle rather than run under the detail, so that names differing at their end
        // stay apart; the tooltip has the whole name. ImGui's text logging (tests) sees it whole.
        const ImVec2 label_min(label_x, top + text_offset);
        const ImVec2 label_max(std::max(label_x, label_right), top + row_height_);
        const std::string shown = elide_middle(label, label_max.x - label_min.x);
        // The clip reaches the row's bottom, or descenders (g, p, y) are cut off.
        const ImVec4 row_clip(label_min.x, top, label_max.x, label_max.y);
        draw_list->AddText(nullptr, 0.0f, label_min, text_color, shown.data(),
                           shown.data() + shown.size(), 0.0f, &row_clip);
        if (g.LogEnabled)
            ImGui::LogRenderedText(&label_min, label.data(), label.data() + label.size());
        if (node.detail_size > 0 && g.LogEnabled) {
            // Logged after the label, as it reads: "EngineRpm rpm".
            const char* detail = labels_.data() + node.detail_begin;
            const ImVec2 detail_pos(label_max.x, top + text_offset);
            ImGui::LogRenderedText(&detail_pos, detail, detail + node.detail_size);
        }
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
    if (index && nodes_[*index].context_menu && !ImGui::IsKeyPressedMap(ImGuiKey_Escape, false))
        (*nodes_[*index].context_menu)(nodes_[*index].id);
    else
        ImGui::CloseCurrentPopup();  // Escape, or its node is gone
    ImGui::EndPopup();
}

void TreeViewFrame::draw_row_tooltip(std::optional<std::uint32_t> hovered_row) {
    // At once, as ImGui's own tooltips: the window draws only on input, so a delayed tooltip
    // would wait for the next move of the pointer.
    if (!hovered_row) return;
    if (ImGui::IsPopupOpen(ImHashStr("##context_menu", 0, view_id_), ImGuiPopupFlags_None)) return;
    const Node& hovered = nodes_[rows_[*hovered_row]];
    if (!hovered.tooltip) return;
    ImGui::BeginTooltip();
    (*hovered.tooltip)(hovered.id);
    ImGui::EndTooltip();
}

}  // namespace widgets::detail
