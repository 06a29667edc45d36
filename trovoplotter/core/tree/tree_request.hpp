// What the Signals tab asks for while it is drawn, executed by the frame loop after the side panel.
#pragma once

#include <cstdint>

namespace trovoplotter {

struct TreeRequest {
    static constexpr std::uint64_t ToggleSignal = 0;
    static constexpr std::uint64_t ToggleDelay = 1;  // any value but 0 means this
    std::uint64_t kind = ToggleSignal;
    std::uint64_t node_id = 0;
};

}  // namespace trovoplotter
