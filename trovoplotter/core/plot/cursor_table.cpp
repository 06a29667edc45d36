// Cursor readings and the rows of the cursor table.
#include <trovoplotter/core/plot/cursor_table.hpp>

#include <trovoplotter/core/plot/legend_label.hpp>
#include <trovoplotter/core/plot/time_readout.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trovoplotter {

std::optional<CursorReading> read_at(const SignalSeries& series, double time) {
    const auto after = std::partition_point(series.points.begin(), series.points.end(),
                                            [time](const SeriesPoint& p) { return p.time <= time; });
    if (after == series.points.begin() || std::isnan(time)) return std::nullopt;
    const SeriesPoint& point = *(after - 1);
    return CursorReading{point.time, point.value, time - point.time > series.gap_threshold};
}

std::string format_reading(const std::optional<CursorReading>& reading, std::span<const ValueName> names) {
    if (!reading) return "-";
    std::string text = format_value(reading->value);
    if (const std::string* name = find_value_name(names, reading->value)) {
        text += ' ';
        text += *name;
    }
    if (reading->stale) text += " (stale)";
    return text;
}

std::vector<CursorRow> cursor_rows(std::span<const PlotGroup> plots, std::optional<double> a, std::optional<double> b) {
    std::vector<CursorRow> rows;
    for (const PlotGroup& group : plots) {
        for (const SignalSeries& series : group.series) {
            const std::optional<CursorReading> at_a = a ? read_at(series, *a) : std::nullopt;
            const std::optional<CursorReading> at_b = b ? read_at(series, *b) : std::nullopt;
            CursorRow row;
            row.series = series.unit.empty() ? series.name : series.name + " [" + series.unit + "]";
            row.at_a = format_reading(at_a, series.value_names);
            row.at_b = format_reading(at_b, series.value_names);
            if (at_a && at_b) row.difference = format_value(at_b->value - at_a->value);
            row.stale_a = at_a && at_a->stale;
            row.stale_b = at_b && at_b->stale;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::string cursor_interval(std::optional<double> a, std::optional<double> b, int decimals) {
    if (!a || !b) return {};
    const double interval = *b - *a;
    std::string text = "\u0394t = B \u2212 A = " + format_seconds(interval, decimals);
    if (interval != 0.0 && std::isfinite(interval)) {
        char rate[64];
        std::snprintf(rate, sizeof rate, "   1/\u0394t = %.6g Hz", 1.0 / interval);
        text += rate;
    }
    return text;
}

}  // namespace trovoplotter
