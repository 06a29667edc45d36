// One frame of a tree view: turns this frame's input into state changes and reports, then draws
// the rows that are inside the visible scroll range.
#pragma once

#include "tree_view_state.hpp"

#include <widgets/tree_view.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace widgets::detail {

using Node = TreeView::Node;

// A drop the pointer offers right now.
struct DropTarget {
    std::uint32_t target = 0;  // node index of the receiving directory
    TreeDropPosition position;
    std::uint32_t row = 0;     // the row under the pointer
    bool into = false;         // drawn as a frame around the row instead of an insertion line
    float line_y = 0.0f;
    float line_depth = 0.0f;   // indentation level of the insertion line
};

class TreeViewFrame {
public:
    TreeViewFrame(const std::vector<Node>& nodes, const std::string& labels, std::vector<std::uint32_t>& rows,
                  ImGuiID view_id, const TreeViewSettings& settings);

    std::vector<TreeReport> run();

private:
    // Rows and geometry.
    void flatten();
    std::optional<std::uint32_t> row_at(float y) const;
    std::optional<std::uint32_t> row_of_node(std::uint32_t index) const;
    std::optional<std::uint32_t> find(std::uint64_t id) const;
    float row_top(std::uint32_t row) const { return origin_.y + static_cast<float>(row) * row_height_; }
    float depth_x(float depth) const { return origin_.x + depth * indent_; }
    bool on_arrow(std::uint32_t row, float x) const;
    void toggle_open(std::uint32_t index);

    // Selection, with a snapshot of the selection before the first change of the frame.
    std::vector<std::uint64_t> selected_ids() const;
    void remember_selection();
    void select_only(std::uint32_t index);
    void toggle_selected(std::uint32_t index);
    void select_range(std::uint32_t from_row, std::uint32_t to_row, bool add);

    // Input.
    void handle_press(bool hovered);
    void handle_double_click(bool hovered);
    void handle_context_click(bool hovered);
    void handle_drag(bool held);
    void handle_release(bool held);
    void handle_keys();
    void move_cursor_to(std::uint32_t row, bool extend, bool add);
    void scroll_to_row(std::uint32_t row);

    // Drag and drop.
    std::vector<std::uint32_t> dragged_nodes() const;
    bool inside_dragged(std::uint32_t index) const;
    std::optional<DropTarget> drop_target() const;
    void autoscroll();

    // Drawing.
    void draw_rows(std::optional<std::uint32_t> hovered_row, bool held);
    void draw_drop_target(const DropTarget& drop);
    void draw_drag_tooltip();
    void draw_context_menu();
    void draw_row_tooltip(std::optional<std::uint32_t> hovered_row);

    const std::vector<Node>& nodes_;
    const std::string& labels_;
    std::vector<std::uint32_t>& rows_;
    ImGuiID view_id_;
    TreeViewSettings settings_;
    ImGuiWindow* window_;
    TreeViewState state_;

    ImVec2 origin_;
    float width_ = 0.0f;
    float row_height_ = 0.0f;
    float indent_ = 0.0f;
    float arrow_width_ = 0.0f;

    std::optional<TreePress> press_;
    std::vector<std::uint32_t> dragged_;  // sorted node indices while a drag is on
    std::optional<DropTarget> drop_;
    std::optional<std::vector<std::uint64_t>> selection_before_;
    std::vector<std::uint64_t> activated_;
    std::optional<TreeMoved> moved_;
};

}  // namespace widgets::detail
