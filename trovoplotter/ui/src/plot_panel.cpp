// The central plot area: one plot per group, stacked, on one linked time axis that never leaves the
// data and follows the newest data during live capture.
#include <trovoplotter/ui/plot_panel.hpp>

#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/plot/plot_frame.hpp>
#include <trovoplotter/core/plot/plot_range.hpp>
#include <trovoplotter/core/plot/series_colour.hpp>
#include <trovoplotter/core/plot/series_lines.hpp>
#include <widgets/plot.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <span>

namespace trovoplotter {
namespace {

ImU32 to_imgui(const Srgb8& c) { return IM_COL32(c.r, c.g, c.b, c.a); }

// The plot's content for one frame: keep the time range on the data, then draw each series'
// visible, thinned points in pieces, the first piece carrying the legend label.
struct PlotContentStep {
    const PlotGroup& group;
    std::size_t position;
    double newest;                            // T, or not finite when nothing is plotted
    std::optional<double> previous_newest;    // P
    bool live;
    std::optional<double> hover_time;         // as read at the start of the frame

    void operator()(widgets::PlotContent& content) const {
        widgets::PlotBounds bounds = content.bounds();
        if (std::isfinite(newest)) {
            if (auto range = corrected_range(bounds.x0, bounds.x1, newest, previous_newest, live)) {
                content.set_bounds({range->x0, range->x1, bounds.y0, bounds.y1});
                // Thin for the range that will be drawn, not the one it replaces.
                bounds = content.bounds();
            }
        }
        if (group.series.empty()) {
            content.line(plot_label(position, group.series), to_imgui(series_colour(0)), std::span<const widgets::PlotPoint>());
            return;
        }
        const std::vector<SeriesLines> all_lines = build_plot_lines(
            group.series, bounds.x0, bounds.x1, content.width(), hover_time, &support::WorkerPool::shared());
        for (const SeriesLines& lines : all_lines) {
            const ImU32 colour = to_imgui(lines.colour);
            const std::span<const SeriesPoint> points(lines.points);
            for (std::size_t p = 0; p < lines.pieces.size(); ++p) {
                const PointRange& piece = lines.pieces[p];
                content.line(p == 0 ? std::string_view(lines.label) : std::string_view(), colour,
                             points.subspan(piece.begin, piece.size()), &SeriesPoint::time, &SeriesPoint::value);
            }
        }
    }
};

}  // namespace

void show_plot_panel(const std::vector<PlotGroup>& plots, std::optional<double>& hover_time,
                     std::optional<double>& data_end_time, bool live) {
    if (plots.empty()) {
        ImGui::TextUnformatted("Click a signal in the tree to plot it.");
        return;
    }
    const DataExtent extent = data_extent(plots);
    const std::optional<double> previous_newest = data_end_time;
    if (std::isfinite(extent.last_time)) data_end_time = extent.last_time;
    const float height = plot_height(ImGui::GetContentRegionAvail().y, plots.size());
    const std::optional<double> hover_at_start = hover_time;

    // Every auto-fitted plot spans the data of all plots.
    double hints[2];
    std::size_t hint_count = 0;
    if (std::isfinite(extent.first_time)) hints[hint_count++] = extent.first_time;
    if (std::isfinite(extent.last_time)) hints[hint_count++] = extent.last_time;

    const ImGuiID panel_id = ImGui::GetID("plot panel");
    const ImGuiID link_group = ImGui::GetID("plot panel time axis");
    std::optional<double> pointer_time;
    // The plots leave their own margins; no extra space between them, so n plots fill the region.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    for (std::size_t i = 0; i < plots.size(); ++i) {
        const PlotGroup& group = plots[i];
        widgets::PlotSetup setup;
        // From the group's id, not its position, so zoom and pan survive reordering.
        setup.id = ImHashData(&group.id.value, sizeof group.id.value, panel_id);
        setup.height = height;
        setup.x_axis_top = i == 0;
        setup.x_axis_bottom = i + 1 == plots.size();
        setup.y_axis_min_width = 48.0f;
        setup.link_group = link_group;
        setup.fit_x_hints = std::span<const double>(hints, hint_count);
        setup.legend = true;
        const PlotContentStep step{group, i, extent.last_time, previous_newest, live, hover_at_start};
        const widgets::PlotResult result = widgets::plot(setup, step);
        if (result.pointer) pointer_time = result.pointer->x;
    }
    ImGui::PopStyleVar();
    hover_time = pointer_time;
}

}  // namespace trovoplotter
