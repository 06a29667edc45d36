// The signal tree: built from a data set and the DBC, and reduced by the filter for display.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/tree/tree_node.hpp>

#include <string_view>
#include <vector>

namespace trovoplotter {

// One message node per metadata entry, ascending by key, with its signals as children.
std::vector<MessageNode> build_tree(const dbc::Database& dbc, const trovo::DataSet& data);

// The filter's pattern: the text without leading and trailing Unicode white space.
std::string_view filter_pattern(std::string_view filter_text);

// True when every character of `pattern` occurs in `text` in order; ASCII letters ignore case.
bool filter_matches(std::string_view pattern, std::string_view text);

// What the Signals tab shows for a filter text: messages whose label matches keep all their
// signals; other messages keep only their matching signals, or are left out.
struct VisibleMessage {
    const MessageNode* message = nullptr;
    std::vector<const SignalNode*> signals;
};
std::vector<VisibleMessage> visible_tree(const std::vector<MessageNode>& tree, std::string_view filter_text);

}  // namespace trovoplotter
