// A series as it stands in a plot: what was computed from the shown data, and how it is shown.
// The computed part is replaced whenever the shown data changes; colour and drawing style stay
// with the series as long as it is plotted.
#pragma once

#include <trovoplotter/core/series/signal_series.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace trovoplotter {

// How the series' points stand towards the data shown now.
enum class SeriesStatus {
    Ready,      // computed from the shown data
    Computing,  // being computed from the shown data; no points until then
    Absent,     // the shown data lacks its message or signal, or nothing is shown: no points
};

// Sample and hold (steps) or straight lines between samples; Auto draws states as steps.
enum class TraceStyle { Auto, Steps, Lines };

struct PlottedSeries : SignalSeries {
    PlottedSeries() = default;
    // A computed series, ready to be placed.
    PlottedSeries(SignalSeries computed)
        : SignalSeries(std::move(computed)) {}  // NOLINT: implicit on purpose

    SeriesStatus status = SeriesStatus::Ready;
    std::string absence;     // why an absent series has no points: "not in drive.asc"
    std::size_t colour = 0;  // in the window-wide palette; no two plotted series share one
    TraceStyle style = TraceStyle::Auto;
    std::uint64_t job = 0;  // the computation a Computing series waits for

    bool steps() const {
        return style == TraceStyle::Steps || (style == TraceStyle::Auto && state_like);
    }
};

// The series' computed part becomes `computed`; it is ready.
inline void fill_series(PlottedSeries& entry, SignalSeries computed) {
    static_cast<SignalSeries&>(entry) = std::move(computed);
    entry.status = SeriesStatus::Ready;
    entry.absence.clear();
    entry.job = 0;
}

// The series keeps its name, unit and place but no points: `status` says why.
inline void clear_points(PlottedSeries& entry, SeriesStatus status, std::string absence = {}) {
    entry.points = {};
    entry.thinning = {};
    entry.growth.reset();
    entry.gap_threshold = 0.0;
    entry.status = status;
    entry.absence = std::move(absence);
    entry.job = 0;
}

}  // namespace trovoplotter
