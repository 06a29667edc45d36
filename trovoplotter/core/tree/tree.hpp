// The signal tree: one node per message of a data set, built with the DBC's names.
#pragma once

#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/tree/defined_signals.hpp>
#include <trovoplotter/core/tree/tree_node.hpp>

#include <optional>
#include <string>
#include <vector>

namespace trovoplotter {

// One message node per metadata entry, in trovo::identifier_order, with its signals
// as children, then the signals the user defined on its identifier; an unknown identifier's
// children are its data bytes, the signals defined on it and its frame delay.
std::vector<MessageNode> build_tree(const trovo::DataSet& data, const DefinedSignals& defined);
// Without signals of the user's.
std::vector<MessageNode> build_tree(const trovo::DataSet& data);

// The message node of `key` in a tree built above; null when it has none.
const MessageNode* find_message(const std::vector<MessageNode>& tree, trovo::MessageKey key);

// What a label adds for a message filed per channel: " · ch 2".
std::string channel_suffix(std::optional<std::uint8_t> channel);

}  // namespace trovoplotter
