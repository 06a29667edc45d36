// Executing the Signals tab's requests: plotting and unplotting a signal or its frame delay.
#include <trovoplotter/core/app/tree_requests.hpp>

#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/series/signal.hpp>

#include <algorithm>
#include <utility>

namespace trovoplotter {

namespace {

// While live capture runs its data set is the one to pick from, even if a file is shown too.
const trovo::DataSet* picking_data(const PlotterApp& app) {
    if (app.live_data) return &*app.live_data;
    return app.active_data.get();
}

template <class Compute>
void toggle(PlotterApp& app, NodeId node_id, SeriesKey key, Compute compute) {
    if (is_plotted(app.plots, key)) {
        remove_signal(app.plots, key);
        return;
    }
    const trovo::DataSet* data = picking_data(app);
    if (!data) return;
    std::optional<SignalSeries> series = compute(*data, node_id);
    if (series) add_signal_auto(app.plots, app.next_plot_id, std::move(*series));
}

}  // namespace

void toggle_signal(PlotterApp& app, NodeId node_id) {
    toggle(app, node_id, SeriesKey::values_of(node_id), compute_signal);
}

void toggle_delay(PlotterApp& app, NodeId node_id) {
    toggle(app, node_id, SeriesKey::delay_of(node_id), compute_delay_signal);
}

void execute_tree_requests(PlotterApp& app, const std::vector<TreeRequest>& requests) {
    for (const TreeRequest& request : requests) {
        switch (request.kind) {
            case TreeRequestKind::ToggleSignal: toggle_signal(app, request.node_id); break;
            case TreeRequestKind::ToggleDelay: toggle_delay(app, request.node_id); break;
        }
    }
}

}  // namespace trovoplotter
