// One frame of a tree view: rows, selection and input; the reports it hands back.
#include "tree_view_frame.hpp"

#include <algorithm>
#include <cmath>

namespace widgets::detail {

// Input on one tree becomes state changes, drawn rows and a list of reports. run() drives it in a
// fixed order: flatten the open nodes into rows, fetch the stored press, handle clicks, keys, drag
// and release, store the press again, draw, then build the reports. The handlers share press_,
// dragged_ and drop_, and leave their results in activated_, moved_ and selection_before_. What
// must last beyond the frame goes through state_ into ImGui's storage. Nodes, labels and rows are
// held by reference and must outlive this object.
TreeViewFrame::TreeViewFrame(const std::vector<Node>& nodes, const std::string& labels,
                             std::vector<std::uint32_t>& rows, ImGuiID view_id, const TreeViewSettings& settings)
    : nodes_(nodes),
      labels_(labels),
      rows_(rows),
      view_id_(view_id),
      settings_(settings),
      window_(ImGui::GetCurrentWindow()),
      state_(ImGui::GetStateStorage(), view_id) {}

std::vector<TreeReport> TreeViewFrame::run() {
    ImGuiContext& g = *GImGui;
    const ImGuiStyle& style = g.Style;
    row_height_ = tree_view_row_height();
    indent_ = style.IndentSpacing;
    arrow_width_ = g.FontSize + style.FramePadding.x * 2.0f;
    // The rows come first because their number sets the item's height: 40 rows of 20 pixels
    // reserve 800.
    flatten();

    // Taken before ItemSize moves the cursor on. It is a screen position with scrolling already in
    // it, so mouse positions compare with it directly.
    origin_ = window_->DC.CursorPos;
    width_ = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const ImRect bb(origin_, ImVec2(origin_.x + width_, origin_.y + static_cast<float>(rows_.size()) * row_height_));
    ImGui::ItemSize(bb.GetSize(), 0.0f);
    // The whole tree is a single ImGui item. When it is clipped away the frame ends here: no input
    // is handled and the stored press stays as it was.
    if (!ImGui::ItemAdd(bb, view_id_)) return {};

    press_ = state_.press();
    bool hovered = false;
    bool held = false;
    // One button covers all rows, and the handlers work out the row from the mouse position. It
    // reports on mouse down, since selecting and dragging both begin there.
    const bool pressed = ImGui::ButtonBehavior(bb, view_id_, &hovered, &held,
                                               static_cast<int>(ImGuiButtonFlags_PressedOnClick) | ImGuiButtonFlags_MouseButtonLeft);
    if (held) ImGui::KeepAliveID(view_id_);  // rows under the pointer may be clipped while dragging

    // The press goes first: the double click handler reads the press_ it leaves behind and counts
    // on it having already toggled an arrow or activated the node.
    if (pressed) handle_press(hovered);
    handle_double_click(hovered);
    handle_context_click(hovered);
    if (g.IO.MouseClicked[0] && !hovered && ImGui::IsWindowHovered()) state_.set_focused(false);
    handle_keys();

    // Drag before release, because the release turns the drop_ and dragged_ worked out in this
    // same frame into the move.
    handle_drag(held);
    handle_release(held);
    // After a release press_ is empty, so this also clears the stored press.
    state_.set_press(press_);

    // Looked up only now, as a click or key may have opened or closed a directory and renumbered
    // the rows.
    const auto hovered_row = hovered ? row_at(g.IO.MousePos.y) : std::nullopt;
    draw_rows(hovered_row, held);
    if (drop_) draw_drop_target(*drop_);
    if (press_ && press_->dragging) draw_drag_tooltip();
    draw_context_menu();
    draw_row_tooltip(held ? std::nullopt : hovered_row);

    std::vector<TreeReport> reports;
    // Set only if something touched the selection. Both lists are in tree order, so clicking the
    // sole selected node compares equal and reports nothing.
    if (selection_before_) {
        auto after = selected_ids();
        if (after != *selection_before_) reports.emplace_back(TreeSelectionChanged{std::move(after)});
    }
    if (!activated_.empty()) reports.emplace_back(TreeActivated{std::move(activated_)});
    if (moved_) reports.emplace_back(std::move(*moved_));
    return reports;
}

// [Rows] -------------------------------------------------------------------------------------

void TreeViewFrame::flatten() {
    rows_.clear();
    for (std::uint32_t i = 0; i < nodes_.size();) {
        rows_.push_back(i);
        const Node& node = nodes_[i];
        // A node's descendants follow it directly and end is the index just past them. A closed
        // directory at 2 with end 6 adds row 2 and goes on at 6; an open one goes on at 3. end
        // must lie past i, or the loop would not advance.
        i = (node.directory && !state_.is_open(node.id)) ? node.end : i + 1;
    }
}

std::optional<std::uint32_t> TreeViewFrame::row_at(float y) const {
    if (y < origin_.y) return std::nullopt;
    // With the origin at 100 and rows of 20, y 145 gives 2.25 and so row 2. The bound is checked
    // before the cast, and an empty tree has no row at any height.
    const double row = std::floor((y - origin_.y) / row_height_);
    if (row >= static_cast<double>(rows_.size())) return std::nullopt;
    return static_cast<std::uint32_t>(row);
}

std::optional<std::uint32_t> TreeViewFrame::row_of_node(std::uint32_t index) const {
    const auto found = std::lower_bound(rows_.begin(), rows_.end(), index);  // rows ascend by index
    // lower_bound also stops at the next larger index: in rows {0, 1, 2, 6}, index 4 finds 6 and
    // yields nothing, as that node is inside a closed directory.
    if (found == rows_.end() || *found != index) return std::nullopt;
    return static_cast<std::uint32_t>(found - rows_.begin());
}

std::optional<std::uint32_t> TreeViewFrame::find(std::uint64_t id) const {
    // The state remembers ids, so they are looked up again on use; no result means the node has
    // left the tree.
    for (std::uint32_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].id == id) return i;
    return std::nullopt;
}

bool TreeViewFrame::on_arrow(std::uint32_t row, float x) const {
    const Node& node = nodes_[rows_[row]];
    const float left = depth_x(node.depth);
    // The arrow's zone starts at the row's indentation: at depth 2 with an indent of 20 and an
    // arrow width of 22 it runs from 40 up to, not including, 62. The blank space left of it
    // belongs to the row.
    return node.directory && x >= left && x < left + arrow_width_;
}

void TreeViewFrame::toggle_open(std::uint32_t index) {
    const Node& node = nodes_[index];
    state_.set_open(node.id, !state_.is_open(node.id));
    // Row numbers taken before this call may be stale afterwards; node indices stay valid.
    flatten();
}

// [Selection] --------------------------------------------------------------------------------

std::vector<std::uint64_t> TreeViewFrame::selected_ids() const {
    // Walks the nodes, not the rows, so selected nodes inside closed directories are included.
    std::vector<std::uint64_t> ids;
    for (const Node& node : nodes_)
        if (state_.is_selected(node.id)) ids.push_back(node.id);
    return ids;
}

void TreeViewFrame::remember_selection() {
    // Must run before the state changes. Later calls in the frame keep the first snapshot, so
    // run() compares against the selection the frame began with.
    if (!selection_before_) selection_before_ = selected_ids();
}

void TreeViewFrame::select_only(std::uint32_t index) {
    remember_selection();
    // Clearing comes first: selection marks are tied to a generation that clearing moves on, so a
    // mark set earlier would be lost.
    state_.clear_selection();
    state_.set_selected(nodes_[index].id, true);
}

void TreeViewFrame::toggle_selected(std::uint32_t index) {
    remember_selection();
    const std::uint64_t id = nodes_[index].id;
    state_.set_selected(id, !state_.is_selected(id));
}

void TreeViewFrame::select_range(std::uint32_t from_row, std::uint32_t to_row, bool add) {
    remember_selection();
    if (!add) state_.clear_selection();
    // The ends may come in either order and both are included: 5 to 2 selects rows 2, 3, 4 and 5.
    // Nodes hidden in closed directories between them are left out.
    for (std::uint32_t row = std::min(from_row, to_row); row <= std::max(from_row, to_row); ++row)
        state_.set_selected(nodes_[rows_[row]].id, true);
}

// [Mouse] ------------------------------------------------------------------------------------

void TreeViewFrame::handle_press(bool hovered) {
    const ImGuiIO& io = ImGui::GetIO();
    const auto row = hovered ? row_at(io.MouseClickedPos[0].y) : std::nullopt;
    if (!row) return;
    const std::uint32_t index = rows_[*row];
    const std::uint64_t id = nodes_[index].id;
    state_.set_focused(true);

    TreePress press;
    press.node = id;
    // In a single-selection tree Shift and Ctrl are ignored, so the press acts as a plain click.
    const bool shift = io.KeyShift && !settings_.single_selection;
    const bool ctrl = io.KeyCtrl && !settings_.single_selection;
    // An arrow press only opens or closes; selection, anchor and cursor stay as they are.
    if (on_arrow(*row, io.MouseClickedPos[0].x)) {
        press.on_arrow = true;
        toggle_open(index);
    } else if (shift) {
        const auto anchor = state_.anchor();
        const auto anchor_index = anchor ? find(*anchor) : std::nullopt;
        const auto anchor_row = anchor_index ? row_of_node(*anchor_index) : std::nullopt;
        // The anchor stays put, so the next Shift click stretches from the same end. If it is gone
        // or hidden, the clicked node is selected alone and becomes the anchor.
        if (anchor_row) {
            select_range(*anchor_row, *row, ctrl);
        } else {
            select_only(index);
            state_.set_anchor(id);
        }
        state_.set_cursor(id);
    } else if (ctrl) {
        toggle_selected(index);
        state_.set_anchor(id);
        state_.set_cursor(id);
    } else {
        // A selected node keeps the selection until release, so the whole selection can be dragged.
        if (state_.is_selected(id))
            press.deferred_select = true;
        else
            select_only(index);
        state_.set_anchor(id);
        state_.set_cursor(id);
    }
    // The second press of a double click is the same gesture as the first.
    if (settings_.activate_on_click && !press.on_arrow && nodes_[index].activatable && !io.MouseDoubleClicked[0])
        activated_.push_back(id);
    // Read after the selection changed: a Ctrl click that deselected the node then drags that node
    // alone.
    press.whole_selection = state_.is_selected(id);
    press_ = press;
}

void TreeViewFrame::handle_double_click(bool hovered) {
    const ImGuiIO& io = ImGui::GetIO();
    // Both presses of a double click on an arrow have already toggled it; going on would toggle it
    // a third time.
    if (!hovered || !io.MouseDoubleClicked[0] || (press_ && press_->on_arrow)) return;
    const auto row = row_at(io.MouseClickedPos[0].y);
    if (!row) return;
    const std::uint32_t index = rows_[*row];
    if (nodes_[index].activatable && settings_.activate_on_click) return;  // the press activated it
    if (nodes_[index].activatable)
        activated_.push_back(nodes_[index].id);
    else if (nodes_[index].directory)
        toggle_open(index);
}

void TreeViewFrame::handle_context_click(bool hovered) {
    const ImGuiIO& io = ImGui::GetIO();
    if (!hovered || !io.MouseClicked[1]) return;
    const auto row = row_at(io.MouseClickedPos[1].y);
    if (!row) return;
    const Node& node = nodes_[rows_[*row]];
    if (!node.context_menu) return;
    state_.set_focused(true);
    state_.set_menu_node(node.id);
    // Name and seed must match those in draw_context_menu, or the popup opened here is not found
    // there.
    ImGui::OpenPopupEx(ImHashStr("##context_menu", 0, view_id_));
}

void TreeViewFrame::handle_drag(bool held) {
    // A cancelled press is kept until the button is released, so further movement cannot start the
    // drag again.
    if (!press_ || press_->on_arrow || press_->cancelled) return;
    if (!find(press_->node)) {  // the node went away under the pointer
        press_->dragging = false;
        press_->cancelled = true;
        return;
    }
    if (!press_->dragging) {
        if (!held || !settings_.drag_and_drop || !ImGui::IsMouseDragPastThreshold(ImGuiMouseButton_Left)) return;
        press_->dragging = true;
        press_->deferred_select = false;
    }
    if (held && ImGui::IsKeyPressedMap(ImGuiKey_Escape, false)) {
        press_->dragging = false;
        press_->cancelled = true;
        return;
    }
    // Also on the release frame, so the drop lands where the pointer is now.
    dragged_ = dragged_nodes();
    if (dragged_.empty()) return;
    // Needs dragged_ filled first, as it rules out dropping a node into itself or its descendants.
    drop_ = drop_target();
    if (held) autoscroll();
}

void TreeViewFrame::handle_release(bool held) {
    if (!press_ || held) return;
    const TreePress press = *press_;
    press_.reset();
    // A press that lost the mouse to something else without a release ends without effect.
    if (!ImGui::GetIO().MouseReleased[0] || press.cancelled) return;
    if (press.dragging) {
        if (drop_) {
            TreeMoved moved;
            for (const std::uint32_t index : dragged_) moved.dragged.push_back(nodes_[index].id);
            moved.target = nodes_[drop_->target].id;
            moved.position = drop_->position;
            moved_ = std::move(moved);
        }
        // Keeps run() from drawing the drop marker on the release frame.
        drop_.reset();
        return;
    }
    // A plain click on one of several selected nodes narrows the selection only here, once it is
    // clear that no drag followed.
    if (press.deferred_select)
        if (const auto index = find(press.node)) select_only(*index);
}

// [Keyboard] ---------------------------------------------------------------------------------

void TreeViewFrame::handle_keys() {
    ImGuiContext& g = *GImGui;
    if (rows_.empty() || !state_.focused() || !ImGui::IsWindowFocused()) return;
    if (g.ActiveId != 0 && g.ActiveId != view_id_) return;  // a text field or another widget has the keys
    if (press_ && press_->dragging) return;

    // The row keys act on: the cursor, else the first selected row, else none yet.
    const auto cursor = state_.cursor();
    const auto cursor_index = cursor ? find(*cursor) : std::nullopt;
    const auto cursor_row = cursor_index ? row_of_node(*cursor_index) : std::nullopt;
    std::uint32_t row = cursor_row.value_or(0);
    bool has_current = cursor_row.has_value();
    for (std::uint32_t r = 0; r < rows_.size() && !has_current; ++r) {
        if (state_.is_selected(nodes_[rows_[r]].id)) {
            row = r;
            has_current = true;
        }
    }
    const auto last = static_cast<std::uint32_t>(rows_.size() - 1);
    const bool extend = g.IO.KeyShift && !settings_.single_selection;
    const bool add = g.IO.KeyCtrl && !settings_.single_selection;
    // A page keeps one row of overlap: a height of 310 with rows of 20 holds 15 whole rows and
    // moves by 14. It is at least 1, even in a tiny window.
    const auto page = static_cast<std::uint32_t>(std::max(1.0f, std::floor(window_->InnerClipRect.GetHeight() / row_height_) - 1.0f));

    if (ImGui::IsKeyPressedMap(ImGuiKey_DownArrow)) {
        move_cursor_to(has_current ? std::min(row + 1, last) : 0, extend, add);
    } else if (ImGui::IsKeyPressedMap(ImGuiKey_UpArrow)) {
        move_cursor_to(has_current && row > 0 ? row - 1 : 0, extend, add);
    } else if (ImGui::IsKeyPressedMap(ImGuiKey_Home)) {
        move_cursor_to(0, extend, add);
    } else if (ImGui::IsKeyPressedMap(ImGuiKey_End)) {
        move_cursor_to(last, extend, add);
    } else if (ImGui::IsKeyPressedMap(ImGuiKey_PageDown)) {
        move_cursor_to(has_current ? std::min(row + page, last) : 0, extend, add);
    } else if (ImGui::IsKeyPressedMap(ImGuiKey_PageUp)) {
        // The comparison guards the unsigned subtraction: row 5 with a page of 14 goes to row 0
        // instead of wrapping.
        move_cursor_to(has_current && row > page ? row - page : 0, extend, add);
    } else if (has_current && ImGui::IsKeyPressedMap(ImGuiKey_LeftArrow)) {
        const std::uint32_t index = rows_[row];
        const Node& node = nodes_[index];
        // Left closes an open directory first and moves to the parent on the next press. parent
        // holds the index plus one, with 0 for a node at the top.
        if (node.directory && state_.is_open(node.id))
            toggle_open(index);
        else if (node.parent != 0)
            move_cursor_to(*row_of_node(node.parent - 1), false, false);  // a shown row's parent is shown
    } else if (has_current && ImGui::IsKeyPressedMap(ImGuiKey_RightArrow)) {
        const std::uint32_t index = rows_[row];
        const Node& node = nodes_[index];
        if (node.directory && !state_.is_open(node.id))
            toggle_open(index);
        else if (node.directory && node.end > index + 1)
            move_cursor_to(row + 1, false, false);
    } else if (ImGui::IsKeyPressedMap(ImGuiKey_Enter, false) || ImGui::IsKeyPressedMap(ImGuiKey_KeyPadEnter, false)) {
        // Enter takes the whole selection, including nodes inside closed directories.
        for (const Node& node : nodes_)
            if (node.activatable && state_.is_selected(node.id)) activated_.push_back(node.id);
    }
}

void TreeViewFrame::move_cursor_to(std::uint32_t row, bool extend, bool add) {
    const std::uint32_t index = rows_[row];
    const std::uint64_t id = nodes_[index].id;
    const auto anchor = state_.anchor();
    const auto anchor_index = anchor ? find(*anchor) : std::nullopt;
    const auto anchor_row = anchor_index ? row_of_node(*anchor_index) : std::nullopt;
    // Without add the range replaces the selection, so it can shrink: with the anchor at 3 and the
    // cursor at 6, Shift+Up leaves 3 to 5.
    if (extend && anchor_row) {
        select_range(*anchor_row, row, add);
    } else {
        select_only(index);
        state_.set_anchor(id);
    }
    state_.set_cursor(id);
    scroll_to_row(row);
}

void TreeViewFrame::scroll_to_row(std::uint32_t row) {
    const ImRect& clip = window_->InnerClipRect;
    // Scrolls by just what is missing: a row from 390 to 410 in a window ending at 400 scrolls by
    // 10, and a fully visible row not at all.
    const float top = row_top(row);
    if (top < clip.Min.y)
        ImGui::SetScrollY(window_, window_->Scroll.y - (clip.Min.y - top));
    else if (top + row_height_ > clip.Max.y)
        ImGui::SetScrollY(window_, window_->Scroll.y + (top + row_height_ - clip.Max.y));
}

}  // namespace widgets::detail
