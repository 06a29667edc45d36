// The Signals tab's filter: the pattern (trimmed of Unicode white space), the subsequence match
// over code points, and the part of the tree that a filter text leaves visible.
#pragma once

#include <trovoplotter/core/tree/tree_node.hpp>

#include <string_view>
#include <vector>

namespace trovoplotter {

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
