// What the Signals tab asks for while it is drawn, executed by the frame loop after the side panel.
#pragma once

#include <trovoplotter/core/tree/node_id.hpp>

namespace trovoplotter {

enum class TreeRequestKind { ToggleSignal, ToggleDelay };

struct TreeRequest {
    TreeRequestKind kind = TreeRequestKind::ToggleSignal;
    NodeId node_id;  // a signal node
};

}  // namespace trovoplotter
