// A tree view on ImGui: directories and leaves with 64-bit ids, file-manager selection,
// activation, context menus and drag and drop, reported after drawing.
//
// Build the nodes for this frame, then call show(): the view draws only the rows inside the
// visible scroll range, so a tree of tens of thousands of nodes costs little more than its
// node list. Open/closed and selection states live in the current window's ImGui storage
// under the view's id and the node ids, so they survive rebuilding the tree every frame and a
// node that disappears and comes back finds its state again. Directories are open until the
// user closes them.
//
// Gestures: click selects one node; Ctrl+click adds or removes one; Shift+click selects the
// visible range from the last clicked node (Ctrl+Shift adds it). Up/Down/Home/End/PageUp/
// PageDown move the selection while the view has focus (Shift extends it), Left/Right close and
// open directories. Double-click or Enter activates (a double-click on a directory that cannot
// be activated opens or closes it instead); a click on a directory's arrow opens or closes it.
// Right-click opens the node's context menu without touching the selection; Escape closes it.
// With drag and drop on, dragging a selected node drags the whole selection, dragging another
// node drags it alone; only directories that accept drops are offered as targets, never a dragged
// node or anything inside one.
//
// A view with single selection treats Ctrl and Shift as absent. A view that activates on click
// activates an activatable node with every press on it, selected or not (the second press of a
// double click counts once), and with Enter; keys only move the selection.
//
// Each row may carry a colour swatch before its label, a dim detail text at its right end (the
// label is cut short with an ellipsis before it) and a tooltip shown while the pointer is on it.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace widgets {

// Draws the items of a node's context menu; called inside the open popup with the node's id.
// Call ImGui::CloseCurrentPopup() to close it after an item was chosen.
using TreeContextMenu = std::function<void(std::uint64_t node_id)>;

// Draws the content of a node's tooltip (called between ImGui::BeginTooltip and EndTooltip).
using TreeTooltip = std::function<void(std::uint64_t node_id)>;

struct TreeNodeOptions {
    bool accepts_drops = false;
    bool activatable = false;
    const TreeContextMenu* context_menu = nullptr;  // none when null; must outlive show()
    const TreeTooltip* tooltip = nullptr;           // none when null; must outlive show()
    std::string_view detail = {};                   // copied
    ImU32 swatch = 0;                               // 0: none
};

struct TreeViewSettings {
    bool drag_and_drop = false;
    bool single_selection = false;
    bool activate_on_click = false;
};

// Where dropped nodes go inside the target directory.
struct TreeDropPosition {
    enum class Kind { AtStart, AtEnd, Before, After };
    Kind kind = Kind::AtEnd;
    std::uint64_t node = 0;  // the sibling for Before and After

    friend bool operator==(const TreeDropPosition&, const TreeDropPosition&) = default;
};

// The whole selection after it changed, in tree order; only the nodes given this frame count.
struct TreeSelectionChanged {
    std::vector<std::uint64_t> selected;
};
struct TreeActivated {
    std::vector<std::uint64_t> nodes;
};
struct TreeMoved {
    std::vector<std::uint64_t> dragged;  // tree order
    std::uint64_t target = 0;
    TreeDropPosition position;
};
// show() returns at most one of each, in this order: selection, activation, move.
using TreeReport = std::variant<TreeSelectionChanged, TreeActivated, TreeMoved>;

// Height of one row, for callers that size or scroll a view.
float tree_view_row_height();

class TreeView {
public:
    // Nodes in display order; every begin_directory needs its end_directory (show() closes
    // any left open).
    void begin_directory(std::uint64_t id, std::string_view label, const TreeNodeOptions& options = {});
    void leaf(std::uint64_t id, std::string_view label, const TreeNodeOptions& options = {});
    void end_directory();

    // Forgets the nodes but keeps the memory, for a view rebuilt every frame.
    void clear();
    std::size_t size() const { return nodes_.size(); }

    // Draws the view at the cursor of the current window, as wide as the window's remaining
    // region; its state lives under `str_id` in that window.
    std::vector<TreeReport> show(const char* str_id, const TreeViewSettings& settings = {});

    struct Node {
        std::uint64_t id = 0;
        const TreeContextMenu* context_menu = nullptr;
        const TreeTooltip* tooltip = nullptr;
        std::uint32_t label_begin = 0;  // label and detail are kept in one text buffer
        std::uint32_t label_size = 0;
        std::uint32_t detail_begin = 0;
        std::uint32_t detail_size = 0;
        ImU32 swatch = 0;
        std::uint32_t parent = 0;  // index + 1; 0 at the top level
        std::uint32_t end = 0;     // one past the last node inside it
        std::uint16_t depth = 0;
        bool directory = false;
        bool accepts_drops = false;
        bool activatable = false;
    };

private:
    void add(std::uint64_t id, std::string_view label, const TreeNodeOptions& options, bool directory);
    // Appends `text` to the text buffer; its offset and size.
    std::pair<std::uint32_t, std::uint32_t> append_text(std::string_view text);

    std::vector<Node> nodes_;
    std::string labels_;
    std::vector<std::uint32_t> open_directories_;
    std::vector<std::uint32_t> rows_;  // scratch: the node index of each row shown
};

}  // namespace widgets
