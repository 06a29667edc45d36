// What the plot list view asks for while it is drawn, executed by the frame loop after the side
// panel, so nothing changes the list while it is being drawn.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace trovoplotter {

// Where a drag and drop put the dragged nodes inside the target.
struct DropPosition {
    enum class Kind { AtStart, AtEnd, Before, After };
    Kind kind = Kind::AtEnd;
    std::uint64_t node = 0;  // for Before and After
};

struct NewPlot {};
struct MovePlotNodes {
    std::vector<std::uint64_t> dragged;  // in reported order
    std::uint64_t target = 0;
    DropPosition position;
};
struct RemovePlot {
    std::uint64_t plot_id = 0;  // without the plot node bit
};
struct RemoveSignal {
    std::uint64_t key = 0;
};
using PlotListAction = std::variant<NewPlot, MovePlotNodes, RemovePlot, RemoveSignal>;

}  // namespace trovoplotter
