// The tree view's node list, built anew every frame, and the entry point that draws it.
#include <widgets/tree_view.hpp>

#include "tree_view_frame.hpp"

#include <imgui.h>

#include <algorithm>
#include <limits>
#include <tuple>

namespace widgets {

float tree_view_row_height() { return ImGui::GetTextLineHeightWithSpacing(); }

// Returns offset and size rather than a view, because labels_ may move its characters as it grows.
std::pair<std::uint32_t, std::uint32_t> TreeView::append_text(std::string_view text) {
    constexpr std::size_t max_offset = std::numeric_limits<std::uint32_t>::max();
    // Labels beyond 4 GiB in one frame cannot be drawn usefully; cut them rather than wrap.
    const std::size_t begin = std::min(labels_.size(), max_offset);
    const std::size_t size = std::min(text.size(), max_offset - begin);
    labels_.append(text.substr(0, size));
    return {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(size)};
}

void TreeView::add(std::uint64_t id, std::string_view label, const TreeNodeOptions& options, bool directory) {
    Node node;
    node.id = id;
    node.context_menu = options.context_menu;
    node.tooltip = options.tooltip;
    node.swatch = options.swatch;
    std::tie(node.label_begin, node.label_size) = append_text(label);
    std::tie(node.detail_begin, node.detail_size) = append_text(options.detail);
    // Parents are stored as index plus one, leaving 0 for a top-level node: a child of node 0 gets
    // 1.
    node.parent = open_directories_.empty() ? 0 : open_directories_.back() + 1;
    // Deeper nesting stays at 65535 instead of wrapping to a small depth.
    node.depth = static_cast<std::uint16_t>(std::min<std::size_t>(open_directories_.size(), 0xFFFF));
    node.directory = directory;
    node.accepts_drops = options.accepts_drops;
    node.activatable = options.activatable;
    // One past the node's last descendant. This is final for a leaf; a directory gets its real
    // value in end_directory. A directory at index 0 with two leaves ends at 3.
    node.end = static_cast<std::uint32_t>(nodes_.size() + 1);
    if (directory) open_directories_.push_back(static_cast<std::uint32_t>(nodes_.size()));
    nodes_.push_back(node);
}

void TreeView::begin_directory(std::uint64_t id, std::string_view label, const TreeNodeOptions& options) {
    add(id, label, options, true);
}

void TreeView::leaf(std::uint64_t id, std::string_view label, const TreeNodeOptions& options) {
    add(id, label, options, false);
}

// Closes the innermost open directory; a call with none open does nothing.
void TreeView::end_directory() {
    if (open_directories_.empty()) return;
    nodes_[open_directories_.back()].end = static_cast<std::uint32_t>(nodes_.size());
    open_directories_.pop_back();
}

void TreeView::clear() {
    nodes_.clear();
    labels_.clear();
    open_directories_.clear();
}

// Directories still open are closed first, so that their ends cover all nodes added so far. The
// nodes are not cleared here: without a clear before the next frame's adds, the new ones would
// follow the old.
std::vector<TreeReport> TreeView::show(const char* str_id, const TreeViewSettings& settings) {
    while (!open_directories_.empty()) end_directory();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // A skipped window draws nothing and yields an empty list of reports.
    if (window->SkipItems) return {};
    detail::TreeViewFrame frame(nodes_, labels_, rows_, window->GetID(str_id), settings);
    return frame.run();
}

}  // namespace widgets
