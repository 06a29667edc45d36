// The signal tree as plain data: a snapshot of copied labels and names with stable node ids.
#pragma once

#include <trovoplotter/core/tree/node_id.hpp>

#include <string>
#include <vector>

namespace trovoplotter {

struct SignalNode {
    std::string name;
    NodeId id;
};

struct MessageNode {
    std::string label;  // "0x" + upper-case hex key + two blanks + DBC message name
    std::vector<SignalNode> children;
    NodeId id;
};

}  // namespace trovoplotter
