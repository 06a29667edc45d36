// Executing the Signals tab's requests: plotting and unplotting a signal or its frame delay.
#include <trovoplotter/core/app/tree_requests.hpp>

#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/series/signal.hpp>
#include <trovoplotter/core/tree/node_id.hpp>

#include <algorithm>
#include <utility>

namespace trovoplotter {

namespace {

bool is_plotted(const std::vector<PlotGroup>& plots, std::uint64_t key) {
    return std::any_of(plots.begin(), plots.end(), [&](const PlotGroup& group) {
        return std::any_of(group.series.begin(), group.series.end(),
                           [&](const SignalSeries& series) { return series.key == key; });
    });
}

// While live capture runs its data set is the one to pick from, even if a file is shown too.
const trovo::DataSet* picking_data(const PlotterApp& app) {
    if (app.live_data) return &*app.live_data;
    return app.active_data.get();
}

template <class Compute>
void toggle(PlotterApp& app, std::uint64_t node_id, std::uint64_t key, Compute compute) {
    if (is_plotted(app.plots, key)) {
        remove_signal(app.plots, key);
        return;
    }
    const trovo::DataSet* data = picking_data(app);
    if (!data) return;
    std::optional<SignalSeries> series = compute(*data, message_key_of(node_id), signal_index_of(node_id), key);
    if (series) add_signal_auto(app.plots, app.next_plot_id, std::move(*series));
}

}  // namespace

void toggle_signal(PlotterApp& app, std::uint64_t node_id) {
    toggle(app, node_id, node_id, compute_signal);
}

void toggle_delay(PlotterApp& app, std::uint64_t node_id) {
    toggle(app, node_id, delay_key(node_id), compute_delay_signal);
}

void execute_tree_requests(PlotterApp& app, const std::vector<TreeRequest>& requests) {
    for (const TreeRequest& request : requests) {
        if (request.kind == TreeRequest::ToggleSignal) toggle_signal(app, request.node_id);
        else toggle_delay(app, request.node_id);
    }
}

}  // namespace trovoplotter
