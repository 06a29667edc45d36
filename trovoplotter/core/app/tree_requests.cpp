// Executing the Signals tab's requests: plotting and unplotting a signal or its frame delay.
#include <trovoplotter/core/app/tree_requests.hpp>

#include <trovoplotter/core/app/shown_series.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>

namespace trovoplotter {

namespace {

void toggle(PlotterApp& app, SeriesKey key, const RepaintHandle& repaint) {
    if (is_plotted(app.plots, key)) {
        remove_signal(app.plots, key);
        return;
    }
    // While live capture runs its data set is the one to pick from, even if a file is shown too.
    plot_new_series(app, key, repaint);
}

}  // namespace

void toggle_signal(PlotterApp& app, NodeId node_id, const RepaintHandle& repaint) {
    toggle(app, SeriesKey::values_of(node_id), repaint);
}

void toggle_delay(PlotterApp& app, NodeId node_id, const RepaintHandle& repaint) {
    toggle(app, SeriesKey::delay_of(node_id), repaint);
}

void execute_tree_requests(PlotterApp& app, const std::vector<TreeRequest>& requests,
                           const RepaintHandle& repaint) {
    for (const TreeRequest& request : requests) {
        switch (request.kind) {
            case TreeRequestKind::ToggleSignal: toggle_signal(app, request.node_id, repaint); break;
            case TreeRequestKind::ToggleDelay: toggle_delay(app, request.node_id, repaint); break;
        }
    }
}

}  // namespace trovoplotter
