// Executing the plot list's actions: new plot, removals, drag-and-drop moves of plots and series,
// and a series' drawing style.
#include <trovoplotter/core/plot_list/plot_list_actions.hpp>

#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/tree/node_id.hpp>

#include <algorithm>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

namespace trovoplotter {

namespace {

std::optional<std::size_t> find_plot(const std::vector<PlotGroup>& plots, PlotId plot_id) {
    for (std::size_t i = 0; i < plots.size(); ++i) {
        if (plots[i].id == plot_id) return i;
    }
    return std::nullopt;
}

// Index of the plot named by a plot node id, if `node` is one and that plot exists.
std::optional<std::size_t> find_plot_node(const std::vector<PlotGroup>& plots, NodeId node) {
    if (!node.is_plot()) return std::nullopt;
    return find_plot(plots, node.plot_id());
}

std::optional<std::size_t> find_series(const std::vector<PlottedSeries>& series, SeriesKey key) {
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (series[i].key == key) return i;
    }
    return std::nullopt;
}

// Where a dragged plot goes in the list from which it has already been taken out.
std::size_t plot_insertion_index(const std::vector<PlotGroup>& plots, const MovePlotNodes& move) {
    const std::size_t end = plots.size();
    if (move.target == NodeId::plot_list_root()) {
        switch (move.position.kind) {
            case DropPosition::Kind::AtStart: return 0;
            case DropPosition::Kind::AtEnd: return end;
            case DropPosition::Kind::After: {
                const auto index = find_plot_node(plots, move.position.node);
                return index ? *index + 1 : end;
            }
            case DropPosition::Kind::Before: return find_plot_node(plots, move.position.node).value_or(end);
        }
        return end;
    }
    if (move.target.is_plot()) {
        // Dropped into another plot's directory: right after that plot.
        const auto index = find_plot(plots, move.target.plot_id());
        return index ? *index + 1 : end;
    }
    return end;
}

std::size_t series_insertion_index(const std::vector<PlottedSeries>& series,
                                   const DropPosition& position) {
    const std::size_t end = series.size();
    switch (position.kind) {
        case DropPosition::Kind::AtStart: return 0;
        case DropPosition::Kind::AtEnd: return end;
        case DropPosition::Kind::After: {
            const auto index = find_series(series, SeriesKey::from_node(position.node));
            return index ? *index + 1 : end;
        }
        case DropPosition::Kind::Before: return find_series(series, SeriesKey::from_node(position.node)).value_or(end);
    }
    return end;
}

void move_plot(std::vector<PlotGroup>& plots, NodeId dragged, const MovePlotNodes& move) {
    const auto from = find_plot(plots, dragged.plot_id());
    if (!from) return;
    PlotGroup group = std::move(plots[*from]);
    plots.erase(plots.begin() + static_cast<std::ptrdiff_t>(*from));
    const std::size_t to = std::min(plot_insertion_index(plots, move), plots.size());
    plots.insert(plots.begin() + static_cast<std::ptrdiff_t>(to), std::move(group));
}

void move_series(std::vector<PlotGroup>& plots, SeriesKey key, const MovePlotNodes& move) {
    // Series are only ever dropped into a plot.
    if (!move.target.is_plot()) return;
    std::optional<PlottedSeries> taken;
    for (PlotGroup& group : plots) {
        if (const auto index = find_series(group.series, key)) {
            taken = std::move(group.series[*index]);
            group.series.erase(group.series.begin() + static_cast<std::ptrdiff_t>(*index));
            break;
        }
    }
    if (!taken) return;
    // A target removed by an earlier action of the same frame: the series is dropped.
    const auto target = find_plot(plots, move.target.plot_id());
    if (!target) return;
    std::vector<PlottedSeries>& series = plots[*target].series;
    const std::size_t to = std::min(series_insertion_index(series, move.position), series.size());
    series.insert(series.begin() + static_cast<std::ptrdiff_t>(to), std::move(*taken));
}

void execute_move(std::vector<PlotGroup>& plots, const MovePlotNodes& move) {
    // Each dragged node is handled against the list as changed by the ones before it.
    for (const NodeId dragged : move.dragged) {
        if (dragged.is_signal()) move_series(plots, SeriesKey::from_node(dragged), move);
        else if (dragged.is_plot()) move_plot(plots, dragged, move);
        // The root (and anything else) is not movable.
    }
    prune_empty_groups(plots);
}

void execute_new_plot(std::vector<PlotGroup>& plots, PlotId& next_plot_id) {
    // At most one empty plot is created this way.
    const bool has_empty =
        std::any_of(plots.begin(), plots.end(), [](const PlotGroup& group) { return group.series.empty(); });
    if (has_empty) return;
    PlotGroup& group = plots.emplace_back();
    group.id = next_plot_id++;
}

void execute_remove_plot(std::vector<PlotGroup>& plots, PlotId plot_id) {
    std::erase_if(plots, [&](const PlotGroup& group) { return group.id == plot_id; });
}

void set_trace_style(std::vector<PlotGroup>& plots, const SetTraceStyle& change) {
    if (PlottedSeries* series = find_plotted(plots, change.key)) series->style = change.style;
}

}  // namespace

void execute_plot_list_actions(std::vector<PlotGroup>& plots, PlotId& next_plot_id,
                               const std::vector<PlotListAction>& actions) {
    for (const PlotListAction& action : actions) {
        std::visit(
            [&](const auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, NewPlot>) execute_new_plot(plots, next_plot_id);
                else if constexpr (std::is_same_v<A, MovePlotNodes>) execute_move(plots, a);
                else if constexpr (std::is_same_v<A, RemovePlot>) execute_remove_plot(plots, a.plot_id);
                else if constexpr (std::is_same_v<A, RemoveSignal>) remove_signal(plots, a.key);
                else if constexpr (std::is_same_v<A, SetTraceStyle>)
                    set_trace_style(plots, a);
            },
            action);
    }
}

}  // namespace trovoplotter
