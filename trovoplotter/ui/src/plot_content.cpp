// One plot's content: range rule, lines on their unit's axis, legend entries.
#include "plot_content.hpp"

#include <support/worker_pool.hpp>
#include <trovoplotter/core/plot/plot_range.hpp>
#include <trovoplotter/core/plot/series_colour.hpp>
#include <trovoplotter/core/plot/series_lines.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace trovoplotter {
namespace {

ImU32 to_imgui(const Srgb8& c) { return IM_COL32(c.r, c.g, c.b, c.a); }

// A plot has room for two scales; a further unit's values are mapped into the left axis' range
// [y0, y1], leaving a twentieth of it free at each end, so that fitting y to what is drawn keeps
// the range its own unit gives.
void scale_into(std::vector<SeriesPoint>& points, double y0, double y1) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const SeriesPoint& p : points) {
        if (!std::isfinite(p.value)) continue;
        lo = std::min(lo, p.value);
        hi = std::max(hi, p.value);
    }
    if (!(lo <= hi)) return;
    const double inset = (y1 - y0) * 0.05;
    const double bottom = y0 + inset;
    const double height = (y1 - y0) - 2.0 * inset;
    for (SeriesPoint& p : points) {
        p.value = hi > lo ? bottom + (p.value - lo) / (hi - lo) * height : bottom + height / 2.0;
    }
}

}  // namespace

void PlotContentStep::operator()(widgets::PlotContent& content) const {
    widgets::PlotBounds bounds = content.bounds();
    if (std::isfinite(newest)) {
        if (auto range = corrected_range(bounds.x0, bounds.x1, newest, previous_newest, live)) {
            content.set_bounds({range->x0, range->x1, bounds.y0, bounds.y1});
            // Thin for the range that will be drawn, not the one it replaces.
            bounds = content.bounds();
        }
    }
    if (group.series.empty()) {
        // Grey: the swatch of an empty plot stands for no series, so it takes no series' colour.
        content.line(plot_label(position, group.series), IM_COL32(128, 128, 128, 255),
                     std::span<const widgets::PlotPoint>());
        return;
    }
    std::vector<SeriesLines> all_lines =
        build_plot_lines(group.series, bounds.x0, bounds.x1, content.width(), hover_time,
                         &support::WorkerPool::shared());
    for (std::size_t k = 0; k < all_lines.size(); ++k) {
        SeriesLines& lines = all_lines[k];
        const auto unit = std::find(units.begin(), units.end(), group.series[k].unit);
        const auto unit_index = static_cast<std::size_t>(unit - units.begin());
        widgets::PlotLineStyle style;
        style.colour = to_imgui(lines.colour);
        style.y_axis = unit_index == 1 ? 1 : 0;
        style.steps = lines.steps;
        style.markers = lines.markers;
        style.dimmed = lines.label.dimmed;
        std::string label = std::move(lines.label.text);
        if (unit_index >= 2) {
            label += scaled_suffix;
            scale_into(lines.points, bounds.y0, bounds.y1);
        }
        const std::span<const SeriesPoint> points(lines.points);
        // The legend names every series, also one with nothing to draw here.
        if (lines.pieces.empty())
            content.line(label, style, std::span<const SeriesPoint>(), &SeriesPoint::time,
                         &SeriesPoint::value);
        for (std::size_t p = 0; p < lines.pieces.size(); ++p) {
            const PointRange& piece = lines.pieces[p];
            content.line(p == 0 ? std::string_view(label) : std::string_view(), style,
                         points.subspan(piece.begin, piece.size()), &SeriesPoint::time,
                         &SeriesPoint::value);
        }
    }
}

}  // namespace trovoplotter
