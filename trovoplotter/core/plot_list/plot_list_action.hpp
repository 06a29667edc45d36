// What the plot list view and the plot menu ask for while they are drawn, executed by the frame
// loop afterwards, so nothing changes the list while it is being drawn.
#pragma once

#include <trovoplotter/core/plot_list/plotted_series.hpp>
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
// From the plot menu: steps or lines.
struct SetTraceStyle {
    SeriesKey key;
    TraceStyle style = TraceStyle::Auto;
};
using PlotListAction =
    std::variant<NewPlot, MovePlotNodes, RemovePlot, RemoveSignal, SetTraceStyle>;

}  // namespace trovoplotter
