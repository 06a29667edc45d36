// Appending the new frames' points, their steps to the running median and their blocks to the index.
#include <trovoplotter/core/series/series_growth.hpp>

#include <trovoplotter/core/series/gap_threshold.hpp>
#include <trovoplotter/core/series/signal.hpp>

#include <limits>
#include <span>
#include <utility>

namespace trovoplotter {

bool grow_series(SignalSeries& series, const trovo::DataSet& data, const DefinedSignals& defined) {
    if (!series.key.names_signal()) return false;
    const std::optional<SignalFrames> found =
        find_signal_frames(data, defined, series.key.signal_node());
    if (!found) return false;
    const std::span<const trovo::CanFrame> frames = found->frames;

    if (!series.growth || series.growth->frames_used > frames.size()) {
        std::optional<SignalSeries> fresh = compute_series(data, defined, series.key);
        if (!fresh) return false;
        series = std::move(*fresh);
        series.growth = SeriesGrowth{frames.size(), RunningStepMedian::of(series.points)};
        return true;
    }

    SeriesGrowth& growth = *series.growth;
    SeriesArray<SeriesPoint>& points = series.points;
    const std::size_t before = points.size();
    if (series.key.is_delay()) {
        append_delays(frames, growth.frames_used, points);
    } else {
        append_values(frames.subspan(growth.frames_used), found->payloads, found->signals,
                      found->index, points);
    }
    growth.frames_used = frames.size();
    for (std::size_t i = before > 0 ? before : 1; i < points.size(); ++i) {
        growth.steps.add(points[i].time - points[i - 1].time);
    }
    extend_thinning_index(series.thinning, points);
    const std::optional<double> median = growth.steps.median();
    series.gap_threshold = median ? gap_threshold_of_median(*median) : std::numeric_limits<double>::infinity();
    return true;
}

}  // namespace trovoplotter
