// What the plot list view asks for while it is drawn, executed by the frame loop after the side
// panel, so nothing changes the list while it is being drawn.
#pragma once

#include <trovoplotter/core/tree/node_id.hpp>

#include <variant>
#include <vector>

namespace trovoplotter {

// Where a drag and drop put the dragged nodes inside the target.
struct DropPosition {
    enum class Kind { AtStart, AtEnd, Before, After };
    Kind kind = Kind::AtEnd;
    NodeId node;  // for Before and After
};

struct NewPlot {};
struct MovePlotNodes {
    std::vector<NodeId> dragged;  // in reported order
    NodeId target;
    DropPosition position;
};
struct RemovePlot {
    PlotId plot_id;
};
struct RemoveSignal {
    SeriesKey key;
};
using PlotListAction = std::variant<NewPlot, MovePlotNodes, RemovePlot, RemoveSignal>;

}  // namespace trovoplotter
