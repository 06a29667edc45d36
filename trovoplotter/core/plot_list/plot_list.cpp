// The plot list model: placing a picked series by unit, removing one, naming a plot.
#include <trovoplotter/core/plot_list/plot_list.hpp>

#include <trovoplotter/core/series/signal.hpp>

#include <algorithm>
#include <utility>

namespace trovoplotter {

namespace {

// A plot that already holds this many series takes no more automatically placed ones.
constexpr std::size_t auto_place_limit = 5;

}  // namespace

std::optional<std::string> majority_unit(std::span<const PlottedSeries> series) {
    if (series.empty()) return std::nullopt;
    struct Count {
        const std::string* unit;
        std::size_t count;
    };
    std::vector<Count> counts;
    for (const PlottedSeries& s : series) {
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

std::vector<std::string> plot_units(std::span<const PlottedSeries> series) {
    std::vector<std::string> units;
    for (const PlottedSeries& s : series) {
        if (std::find(units.begin(), units.end(), s.unit) == units.end()) units.push_back(s.unit);
    }
    return units;
}

std::string plot_label(std::size_t position, std::span<const PlottedSeries> series) {
    std::string label = "Plot " + std::to_string(position + 1) + " [";
    const std::vector<std::string> units = plot_units(series);
    if (units.empty()) label += "empty";
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (i > 0) label += ", ";
        // Among several units, a series without one still needs a mark of its own.
        label += units.size() > 1 && units[i].empty() ? "-" : units[i];
    }
    return label + "]";
}

std::size_t free_colour(const std::vector<PlotGroup>& plots) {
    std::vector<bool> taken;
    for (const PlotGroup& group : plots) {
        for (const PlottedSeries& s : group.series) {
            if (s.colour >= taken.size()) taken.resize(s.colour + 1, false);
            taken[s.colour] = true;
        }
    }
    const auto free = std::find(taken.begin(), taken.end(), false);
    return static_cast<std::size_t>(free - taken.begin());
}

void add_signal_auto(std::vector<PlotGroup>& plots, PlotId& next_plot_id, PlottedSeries series) {
    series.colour = free_colour(plots);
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
                                        [&](const PlottedSeries& s) { return s.key == key; });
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
                           [&](const PlottedSeries& series) { return series.key == key; });
    });
}

PlottedSeries* find_plotted(std::vector<PlotGroup>& plots, SeriesKey key) {
    for (PlotGroup& group : plots) {
        for (PlottedSeries& series : group.series) {
            if (series.key == key) return &series;
        }
    }
    return nullptr;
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

void refresh_series(std::vector<PlotGroup>& plots, const trovo::DataSet& data,
                    const std::string& absence) {
    for (PlotGroup& group : plots) {
        for (PlottedSeries& series : group.series) {
            std::optional<SignalSeries> fresh = compute_series(data, series.key);
            if (fresh)
                fill_series(series, std::move(*fresh));
            else
                clear_points(series, SeriesStatus::Absent, absence);
        }
    }
}

}  // namespace trovoplotter
