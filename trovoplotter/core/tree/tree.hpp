// The signal tree: one node per message of a data set, built with the DBC's names.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <trovoplotter/core/tree/tree_node.hpp>

#include <vector>

namespace trovoplotter {

// One message node per metadata entry, ascending by key, with its signals as children.
std::vector<MessageNode> build_tree(const dbc::Database& dbc, const trovo::DataSet& data);

}  // namespace trovoplotter
