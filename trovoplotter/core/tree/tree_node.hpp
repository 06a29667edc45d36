// The signal tree as plain data: a snapshot of copied labels and names with stable node ids.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trovoplotter {

struct SignalNode {
    std::string name;
    std::uint64_t id = 0;
};

struct MessageNode {
    std::string label;  // "0x" + upper-case hex key + two blanks + DBC message name
    std::vector<SignalNode> children;
    std::uint64_t id = 0;  // the message key, zero-extended
};

}  // namespace trovoplotter
