// Cursor readings and the rows of the cursor table.
#include <trovoplotter/core/plot/cursor_table.hpp>

#include <trovoplotter/core/plot/held_value.hpp>
#include <trovoplotter/core/plot/time_readout.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trovoplotter {

// Turns cursor times into display text: a row per plotted series and one line for the interval
// between the cursors. Each reading goes through held_value and then format_held_value, so an
// unset cursor and a time before the first sample both become an empty optional and show the same
// dash.
std::vector<CursorRow> cursor_rows(std::span<const PlotGroup> plots, std::optional<double> a, std::optional<double> b) {
    std::vector<CursorRow> rows;
    for (const PlotGroup& group : plots) {
        for (const PlottedSeries& series : group.series) {
            const std::optional<HeldValue> at_a = a ? held_value(series, *a) : std::nullopt;
            const std::optional<HeldValue> at_b = b ? held_value(series, *b) : std::nullopt;
            CursorRow row;
            row.series = series.unit.empty() ? series.name : series.name + " [" + series.unit + "]";
            row.at_a = format_held_value(at_a, series.value_names);
            row.at_b = format_held_value(at_b, series.value_names);
            // Subtracts the raw values, not the rounded texts: 0.00004 and 0.00006 show as 0.0000
            // and 0.0001, yet the difference shows 0.0000.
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
    // A zero interval has no finite rate. With B before A both numbers are negative: A = 3.5, B =
    // 1 gives -0.4 Hz.
    if (interval != 0.0 && std::isfinite(interval)) {
        char rate[64];
        std::snprintf(rate, sizeof rate, "   1/\u0394t = %.6g Hz", 1.0 / interval);
        text += rate;
    }
    return text;
}

}  // namespace trovoplotter
