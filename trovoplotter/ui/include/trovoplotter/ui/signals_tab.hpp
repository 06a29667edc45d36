// The "Signals" tab: the filter field and the filtered signal tree.
#pragma once

#include <trovoplotter/core/tree/tree_request.hpp>
#include <trovoplotter/core/tree/tree_node.hpp>
#include <widgets/tree_view.hpp>

#include <string>
#include <vector>

namespace trovoplotter {

// Draws the filter field and, in a scroll area, the tree (its nodes built in `view`); queues what
// the user asked for.
void show_signals_tab(std::string& filter_text, widgets::TreeView& view, const std::vector<MessageNode>& tree,
                      std::vector<TreeRequest>& requests);

}  // namespace trovoplotter
