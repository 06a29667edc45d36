// The signal tree as plain data: a snapshot of copied labels and names with stable node ids.
#pragma once

#include <trovoplotter/core/tree/node_id.hpp>

#include <string>
#include <vector>

namespace trovoplotter {

struct SignalNode {
    std::string name;
    NodeId id;
    std::string unit = {};
    bool defined = false;  // defined by the user, not by a database
};

struct MessageNode {
    std::string label;  // "0x" + upper-case hex key + two blanks + DBC message name, " · ch 2" when
                        // filed per channel; the identifier alone for an unknown one
    std::vector<SignalNode> children;
    NodeId id;
    std::string name = {};  // the DBC message name, "?" when the DBC has none for the key
    std::string details = {};  // what the DBC says of its frames: "64 bytes, StandardCAN_FD"
    std::string also_matches = {};  // what the filter finds it by beside its label ("PGN 61444")
    bool raw = false;               // no database describes it: shown among the unknown identifiers
};

}  // namespace trovoplotter
