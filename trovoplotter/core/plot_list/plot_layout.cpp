// Plot lists to layouts by name and back.
#include <trovoplotter/core/plot_list/plot_layout.hpp>

#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/series/signal.hpp>

#include <algorithm>
#include <utility>

namespace trovoplotter {

std::vector<LayoutPlot> layout_of(const std::vector<PlotGroup>& plots) {
    std::vector<LayoutPlot> layout;
    layout.reserve(plots.size());
    for (const PlotGroup& group : plots) {
        LayoutPlot& plot = layout.emplace_back();
        for (const PlottedSeries& series : group.series) {
            plot.series.push_back({series_name_of(series), series.colour, series.style});
        }
    }
    return layout;
}

BuiltPlots build_plots(const trovo::DataSet& data, const DefinedSignals& defined,
                       std::span<const LayoutPlot> layout, std::span<const PlotId> ids) {
    BuiltPlots built;
    for (std::size_t i = 0; i < layout.size() && i < ids.size(); ++i) {
        PlotGroup group;
        group.id = ids[i];
        for (const LayoutSeries& wanted : layout[i].series) {
            const std::optional<SeriesKey> key = find_named_series(data, defined, wanted.name);
            std::optional<SeriesOutline> outline;
            const auto same_key = [&](const PlottedSeries& s) { return s.key == *key; };
            if (key && !is_plotted(built.plots, *key) &&
                std::none_of(group.series.begin(), group.series.end(), same_key))
                outline = outline_series(data, defined, *key);
            if (!outline) {
                built.not_found.push_back(wanted.name);
                continue;
            }
            PlottedSeries entry(std::move(outline->series));
            entry.colour = wanted.colour;
            entry.style = wanted.style;
            entry.status = SeriesStatus::Computing;
            group.series.push_back(std::move(entry));
        }
        if (!group.series.empty()) built.plots.push_back(std::move(group));
    }
    return built;
}

}  // namespace trovoplotter
