// CSV export of the visible part of the plots.
#include <trovoplotter/core/plot/plot_export.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace trovoplotter {

// Cuts each series down to the visible time range and writes the result as CSV. The cut is two
// binary searches, so points must be in ascending time, and the resulting spans refer to the
// plots' own points, which must stay unchanged until writing ends.
std::vector<CsvSeries> visible_csv_series(std::span<const PlotGroup> plots, double x0, double x1) {
    std::vector<CsvSeries> columns;
    for (const PlotGroup& group : plots) {
        for (const SignalSeries& series : group.series) {
            const std::span<const SeriesPoint> points(series.points);
            const auto first = std::partition_point(points.begin(), points.end(),
                                                    [x0](const SeriesPoint& p) { return p.time < x0; });
            // Searching from first keeps last from falling before it, so a range with x1 below x0
            // gives an empty span.
            const auto last = std::partition_point(first, points.end(), [x1](const SeriesPoint& p) { return p.time <= x1; });
            columns.push_back({csv_field(csv_series_name(series)), std::span<const SeriesPoint>(first, last)});
        }
    }
    return columns;
}

support::Status export_visible_csv(const std::filesystem::path& path, std::span<const PlotGroup> plots, double x0,
                                   double x1) {
    const std::vector<CsvSeries> columns = visible_csv_series(plots, x0, x1);
    // Cleared so that a zero later means no reason was reported, and the message then leaves it
    // out.
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return support::fail("Cannot write " + path.string() + ": " + std::strerror(errno));
    const bool written = write_series_csv(file, columns);
    // Saved before fclose, which may change errno.
    const int write_error = errno;
    // Buffered data may reach the disk only here, so a failed close counts as a failed write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        const int error = write_error ? write_error : errno;
        return support::fail("Cannot write " + path.string() + (error ? std::string(": ") + std::strerror(error) : ""));
    }
    return support::success();
}

}  // namespace trovoplotter
