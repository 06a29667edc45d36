// What a tree view remembers between frames, kept in ImGui's per-window storage under the view id.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>

namespace widgets::detail {

// A mouse press on the view, kept until the button is released.
struct TreePress {
    std::uint64_t node = 0;
    bool on_arrow = false;         // opened or closed a directory: no selection, no drag
    bool deferred_select = false;  // a plain click on a selected node selects it alone on release
    bool whole_selection = false;  // a drag from here carries the selection, not just the node
    bool dragging = false;
    bool cancelled = false;        // Escape ended the drag; nothing happens on release
};

// Per-node flags go under a slot key hashed from the view id and the node id, and the slot holds
// a second, independent hash of the same pair. A flag counts only when the stored check matches,
// so two nodes whose 32-bit slot keys collide never share a state: one of them forgets it.
class TreeViewState {
public:
    TreeViewState(ImGuiStorage* storage, ImGuiID view_id);

    bool is_open(std::uint64_t node) const;
    void set_open(std::uint64_t node, bool open);

    bool is_selected(std::uint64_t node) const;
    void set_selected(std::uint64_t node, bool selected);
    // Deselects every node at once, by moving on to a new selection generation.
    void clear_selection();

    std::optional<std::uint64_t> anchor() const { return get_node(anchor_key_); }
    void set_anchor(std::optional<std::uint64_t> node) { set_node(anchor_key_, node); }
    std::optional<std::uint64_t> cursor() const { return get_node(cursor_key_); }
    void set_cursor(std::optional<std::uint64_t> node) { set_node(cursor_key_, node); }
    std::optional<std::uint64_t> menu_node() const { return get_node(menu_key_); }
    void set_menu_node(std::optional<std::uint64_t> node) { set_node(menu_key_, node); }

    std::optional<TreePress> press() const;
    void set_press(const std::optional<TreePress>& press);

    bool focused() const { return storage_->GetInt(focus_key_, 0) != 0; }
    void set_focused(bool focused) { storage_->SetInt(focus_key_, focused ? 1 : 0); }

private:
    ImGuiID slot(std::uint64_t node, ImGuiID seed) const;
    int check(std::uint64_t node) const;
    int selection_check(std::uint64_t node) const;
    void set_flag(ImGuiID slot, int check, bool on);

    // A 64-bit node id in three ints: low half, high half, present.
    std::optional<std::uint64_t> get_node(ImGuiID key) const;
    void set_node(ImGuiID key, std::optional<std::uint64_t> node);

    ImGuiStorage* storage_;
    ImGuiID closed_seed_;
    ImGuiID selected_seed_;
    ImGuiID check_seed_;
    ImGuiID generation_key_;
    ImGuiID anchor_key_;
    ImGuiID cursor_key_;
    ImGuiID menu_key_;
    ImGuiID press_node_key_;
    ImGuiID press_flags_key_;
    ImGuiID focus_key_;
};

}  // namespace widgets::detail
