// The plot list model: placing a picked series by unit, removing one, and recomputing them all.
#include <trovoplotter/core/plot_list/plot_list.hpp>

#include <trovoplotter/core/series/signal.hpp>

#include <algorithm>
#include <utility>

namespace trovoplotter {

namespace {

// A plot that already holds this many series takes no more automatically placed ones.
constexpr std::size_t auto_place_limit = 5;

}  // namespace

std::optional<std::string> majority_unit(std::span<const SignalSeries> series) {
    if (series.empty()) return std::nullopt;
    struct Count {
        const std::string* unit;
        std::size_t count;
    };
    std::vector<Count> counts;
    for (const SignalSeries& s : series) {
        const auto found = std::find_if(counts.begin(), counts.end(),
                                        [&](const Count& c) { return *c.unit == s.unit; });
        if (found != counts.end()) ++found->count;
        else counts.push_back({&s.unit, 1});
    }
    // Ties go to the unit that first appeared later.
    const Count* best = &counts.front();
    for (const Count& c : counts) {
        if (c.count >= best->count) best = &c;
    }
    return *best->unit;
}

std::string plot_label(std::size_t position, std::span<const SignalSeries> series) {
    const std::optional<std::string> unit = majority_unit(series);
    return "Plot " + std::to_string(position + 1) + " [" + (unit ? *unit : std::string("empty")) + "]";
}

void add_signal_auto(std::vector<PlotGroup>& plots, PlotId& next_plot_id, SignalSeries series) {
    for (PlotGroup& group : plots) {
        if (group.series.empty()) {
            group.series.push_back(std::move(series));
            return;
        }
    }
    for (PlotGroup& group : plots) {
        if (group.series.size() >= auto_place_limit) continue;
        if (majority_unit(group.series) == series.unit) {
            group.series.push_back(std::move(series));
            return;
        }
    }
    PlotGroup& group = plots.emplace_back();
    group.id = next_plot_id++;
    group.series.push_back(std::move(series));
}

void remove_signal(std::vector<PlotGroup>& plots, SeriesKey key) {
    for (PlotGroup& group : plots) {
        const auto found = std::find_if(group.series.begin(), group.series.end(),
                                        [&](const SignalSeries& s) { return s.key == key; });
        if (found != group.series.end()) {
            group.series.erase(found);
            break;
        }
    }
    prune_empty_groups(plots);
}

bool is_plotted(const std::vector<PlotGroup>& plots, SeriesKey key) {
    return std::any_of(plots.begin(), plots.end(), [&](const PlotGroup& group) {
        return std::any_of(group.series.begin(), group.series.end(),
                           [&](const SignalSeries& series) { return series.key == key; });
    });
}

void prune_empty_groups(std::vector<PlotGroup>& plots) {
    bool first_empty_seen = false;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < plots.size(); ++i) {
        if (plots[i].series.empty()) {
            if (first_empty_seen) continue;
            first_empty_seen = true;
        }
        if (kept != i) plots[kept] = std::move(plots[i]);
        ++kept;
    }
    plots.resize(kept);
}

void refresh_series(std::vector<PlotGroup>& plots, const trovo::DataSet& data) {
    for (PlotGroup& group : plots) {
        for (SignalSeries& series : group.series) {
            std::optional<SignalSeries> fresh = compute_series(data, series.key);
            // A series missing from this data set keeps its old points.
            if (fresh) series = std::move(*fresh);
        }
    }
}

}  // namespace trovoplotter
