// Drag and drop in the tree view: what is dragged, where the pointer would drop it, and how
// that is shown.
#include "tree_view_frame.hpp"

#include <algorithm>

namespace widgets::detail {

std::vector<std::uint32_t> TreeViewFrame::dragged_nodes() const {
    std::vector<std::uint32_t> dragged;
    if (!press_) return dragged;
    if (press_->whole_selection) {
        for (std::uint32_t i = 0; i < nodes_.size(); ++i)
            if (state_.is_selected(nodes_[i].id)) dragged.push_back(i);
    }
    if (dragged.empty())
        if (const auto index = find(press_->node)) dragged.push_back(*index);
    return dragged;  // ascending: tree order
}

bool TreeViewFrame::inside_dragged(std::uint32_t index) const {
    for (;;) {
        if (std::binary_search(dragged_.begin(), dragged_.end(), index)) return true;
        if (nodes_[index].parent == 0) return false;
        index = nodes_[index].parent - 1;
    }
}

// The upper quarter of a directory row drops before it, the lower quarter after it (or at the
// start of its children when they are shown), the middle into it; a row that takes no drops
// splits in halves for before and after. Only directories that accept drops receive, and never
// a dragged node or one inside it; nothing is dropped beside a dragged node.
std::optional<DropTarget> TreeViewFrame::drop_target() const {
    const ImGuiContext& g = *GImGui;
    const ImVec2 mouse = g.IO.MousePos;
    if (g.HoveredWindow != window_ || !window_->InnerClipRect.Contains(mouse)) return std::nullopt;
    if (mouse.x < origin_.x || mouse.x >= origin_.x + width_) return std::nullopt;
    const auto row = row_at(mouse.y);
    if (!row) return std::nullopt;

    const std::uint32_t index = rows_[*row];
    const Node& node = nodes_[index];
    const float top = row_top(*row);
    const float fraction = (mouse.y - top) / row_height_;
    const bool has_parent = node.parent != 0;
    const std::uint32_t parent = has_parent ? node.parent - 1 : 0;
    const bool beside = has_parent && nodes_[parent].accepts_drops && !inside_dragged(parent);
    const bool into = node.directory && node.accepts_drops && !inside_dragged(index);
    const bool children_shown = node.directory && node.end > index + 1 && state_.is_open(node.id);

    // Dropping a node beside itself would only move it away from where it is.
    const bool dragged = std::binary_search(dragged_.begin(), dragged_.end(), index);

    DropTarget drop;
    drop.row = *row;
    drop.line_depth = node.depth;
    const auto before = [&]() -> std::optional<DropTarget> {
        if (dragged) return std::nullopt;
        drop.target = parent;
        drop.position = {TreeDropPosition::Kind::Before, node.id};
        drop.line_y = top;
        return drop;
    };
    const auto after = [&]() -> std::optional<DropTarget> {
        if (dragged) return std::nullopt;
        drop.target = parent;
        drop.position = {TreeDropPosition::Kind::After, node.id};
        // Below the node's shown children, where it ends on screen.
        const auto end = std::lower_bound(rows_.begin(), rows_.end(), node.end);
        drop.line_y = row_top(static_cast<std::uint32_t>(end - rows_.begin()));
        return drop;
    };

    if (into) {
        if (beside && fraction < 0.25f) return before();
        if (fraction >= 0.75f && children_shown) {
            drop.target = index;
            drop.position = {TreeDropPosition::Kind::AtStart, 0};
            drop.line_y = top + row_height_;
            drop.line_depth = static_cast<float>(node.depth) + 1.0f;
            return drop;
        }
        if (beside && fraction >= 0.75f) return after();
        drop.target = index;
        drop.position = {TreeDropPosition::Kind::AtEnd, 0};
        drop.into = true;
        return drop;
    }
    if (beside) return fraction < 0.5f ? before() : after();
    return std::nullopt;
}

// Scrolls while a drag hovers the top or bottom edge of the window, about twenty rows a second.
void TreeViewFrame::autoscroll() {
    const ImGuiContext& g = *GImGui;
    const ImRect& clip = window_->InnerClipRect;
    const float y = g.IO.MousePos.y;
    const float step = row_height_ * 20.0f * g.IO.DeltaTime;
    if (y < clip.Min.y + row_height_ && window_->Scroll.y > 0.0f)
        ImGui::SetScrollY(window_, std::max(0.0f, window_->Scroll.y - step));
    else if (y > clip.Max.y - row_height_ && window_->Scroll.y < window_->ScrollMax.y)
        ImGui::SetScrollY(window_, std::min(window_->ScrollMax.y, window_->Scroll.y + step));
}

void TreeViewFrame::draw_drop_target(const DropTarget& drop) {
    ImDrawList* draw_list = window_->DrawList;
    const ImU32 color = ImGui::GetColorU32(ImGuiCol_DragDropTarget);
    if (drop.into) {
        const float top = row_top(drop.row);
        draw_list->AddRect(ImVec2(origin_.x + 1.0f, top + 1.0f), ImVec2(origin_.x + width_ - 1.0f, top + row_height_ - 1.0f),
                           color, 0.0f, 0, 2.0f);
        return;
    }
    const float x = depth_x(drop.line_depth);
    draw_list->AddLine(ImVec2(x, drop.line_y), ImVec2(origin_.x + width_, drop.line_y), color, 2.0f);
    draw_list->AddCircleFilled(ImVec2(x, drop.line_y), 3.0f, color);
}

void TreeViewFrame::draw_drag_tooltip() {
    if (dragged_.empty()) return;
    const Node& first = nodes_[dragged_.front()];
    const char* label = labels_.data() + first.label_begin;
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(label, label + first.label_size);
    if (dragged_.size() > 1) ImGui::Text("and %zu more", dragged_.size() - 1);
    ImGui::EndTooltip();
}

}  // namespace widgets::detail
