// The two measurement cursors A and B: what each plotted series reads at them, and the rows of the
// table under the plots. A series reads the point at or before the cursor's time; the reading is
// stale when that point is older than the series' gap threshold (the message had stopped).
#pragma once

#include <trovoplotter/core/plot_list/plot_group.hpp>
#include <trovoplotter/core/series/signal_series.hpp>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trovoplotter {

struct CursorReading {
    double time = 0.0;  // of the point read
    double value = 0.0;
    bool stale = false;
    bool operator==(const CursorReading&) const = default;
};

// The last point with time at or before `time`; none when every point is later (or there are
// none, or the time is NaN). Points in ascending time.
std::optional<CursorReading> read_at(const SignalSeries& series, double time);

// A reading as the table shows it: four decimals, then the value's name if it has one, then
// "(stale)" when stale; "-" for none.
std::string format_reading(const std::optional<CursorReading>& reading, std::span<const ValueName> names);

struct CursorRow {
    std::string series;  // "name [unit]"
    std::string at_a, at_b;
    std::string difference;  // B - A, four decimals, when both have a reading
    bool stale_a = false, stale_b = false;
};

// One row per plotted series, in plot and series order; a cursor that is not set reads nothing.
std::vector<CursorRow> cursor_rows(std::span<const PlotGroup> plots, std::optional<double> a, std::optional<double> b);

// "Δt = B − A = 1.250 s   1/Δt = 0.8 Hz" with the time's decimals; "1/Δt" left out for Δt 0.
// Empty unless both cursors are set.
std::string cursor_interval(std::optional<double> a, std::optional<double> b, int decimals);

}  // namespace trovoplotter
