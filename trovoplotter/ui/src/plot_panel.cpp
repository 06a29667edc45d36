// The central plot area: one plot per group, stacked, on one linked time axis that never leaves the
// data, follows the newest data during live capture and fits a newly shown log; a scroll area with
// the time axis kept below it when the plots do not fit at a readable height; the cursors, the
// time readout and the cursor table.
#include <trovoplotter/ui/plot_panel.hpp>

#include "plot_content.hpp"
#include "plot_panel_controls.hpp"

#include <trovoplotter/core/plot/plot_frame.hpp>
#include <trovoplotter/core/plot/time_readout.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/ui/cursor_table_view.hpp>
#include <widgets/plot.hpp>
#include <widgets/spinner.hpp>
#include <widgets/time_axis.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>

namespace trovoplotter {
namespace {

const ImU32 cursor_a_colour = IM_COL32(255, 200, 60, 255);
const ImU32 cursor_b_colour = IM_COL32(90, 200, 255, 255);

// Changes when the plot shows other series or other data, so that y fits them again.
std::uint64_t content_key(const PlotGroup& group, std::uint64_t generation) {
    std::uint64_t key = generation ^ 0x9E3779B97F4A7C15u;
    for (const PlottedSeries& series : group.series) {
        key = (key ^ NodeId::series(series.key).raw()) * 0x100000001B3u;
        key = (key ^ static_cast<std::uint64_t>(series.status)) * 0x100000001B3u;
    }
    return key;
}

bool computing(const PlotGroup& group) {
    return std::any_of(group.series.begin(), group.series.end(),
                       [](const PlottedSeries& series) { return series.status == SeriesStatus::Computing; });
}

bool any_computing(const std::vector<PlotGroup>& plots) { return std::any_of(plots.begin(), plots.end(), computing); }

// A busy sign in the middle of a plot whose series are still being computed.
void draw_busy_sign(const widgets::PlotResult& plot) {
    const float diameter = ImGui::GetFontSize() * 1.5f;
    const char* text = "Computing\u2026";
    const float width = diameter + ImGui::GetStyle().ItemSpacing.x + ImGui::CalcTextSize(text).x;
    const ImVec2 centre((plot.data_min.x + plot.data_max.x) / 2.0f,
                        (plot.data_min.y + plot.data_max.y) / 2.0f);
    const ImVec2 back = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(centre.x - width / 2.0f, centre.y - diameter / 2.0f));
    widgets::spinner("##computing", diameter);
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text);
    ImGui::SetCursorScreenPos(back);
}

}  // namespace

PlotPanelResult show_plot_panel(const std::vector<PlotGroup>& plots,
                                std::optional<double>& hover_time,
                                std::optional<double>& data_end_time, PlotCursors& cursors,
                                PlotPanelMemory& memory, const PlotPanelInputs& inputs) {
    PlotPanelResult panel;
    // Queued by the menu or a key of this frame; with nothing plotted there is nothing to do it to.
    panel.command = std::exchange(memory.queued_command, std::nullopt);
    const bool reset_zoom = std::exchange(memory.reset_zoom, false);
    if (plots.empty()) {
        // A restored layout that made no plots leaves nothing for its ranges to apply to.
        if (!inputs.layout_pending) memory.restore.reset();
        ImGui::TextUnformatted("Click a signal in the tree to plot it.");
        panel.command.reset();
        return panel;
    }
    // A new content key fits y and makes it follow the data again; fit_x below does x.
    if (reset_zoom) ++memory.zoom_resets;
    const DataExtent extent = data_extent(plots);
    const std::optional<double> previous_newest = data_end_time;
    if (std::isfinite(extent.last_time)) data_end_time = extent.last_time;
    const std::optional<double> hover_at_start = hover_time;
    const int pages = handle_panel_keys(cursors, hover_at_start);
    std::string readout;
    if (hover_at_start)
        readout = format_time_readout(*hover_at_start, memory.resolution, inputs.start_time);
    show_panel_buttons(memory, readout, panel.command);

    // A newly shown log is shown whole once its series are all there, unless the range is kept or
    // a restored session gives it; a zoom reset shows it whole at once.
    bool fit_x = reset_zoom;
    const bool restoring = memory.restore && !inputs.layout_pending && !any_computing(plots);
    if (restoring) {
        memory.fitted_generation = inputs.shown_generation;
    } else if (memory.fitted_generation != inputs.shown_generation) {
        if (memory.keep_time_range) {
            memory.fitted_generation = inputs.shown_generation;
        } else if (!any_computing(plots)) {
            fit_x = std::isfinite(extent.last_time);
            memory.fitted_generation = inputs.shown_generation;
        }
    }

    const float available = ImGui::GetContentRegionAvail().y;
    const float table_height = cursor_table_height(plots, cursors.a, cursors.b, available);
    const float plots_height = available - table_height;
    const bool scrolls = static_cast<float>(plots.size()) * min_plot_height > plots_height;
    const float height = scrolls ? min_plot_height : plot_height(plots_height, plots.size());

    widgets::PlotMarker markers[2];
    std::size_t marker_count = 0;
    if (cursors.a) markers[marker_count++] = {*cursors.a, cursor_a_colour, "A"};
    if (cursors.b) markers[marker_count++] = {*cursors.b, cursor_b_colour, "B"};

    // Every auto-fitted plot spans the data of all plots.
    double hints[2];
    std::size_t hint_count = 0;
    if (std::isfinite(extent.first_time)) hints[hint_count++] = extent.first_time;
    if (std::isfinite(extent.last_time)) hints[hint_count++] = extent.last_time;

    memory.user_y.clear();
    const ImGuiID panel_id = ImGui::GetID("plot panel");
    const ImGuiID link_group = ImGui::GetID("plot panel time axis");
    std::optional<double> pointer_time;
    int decimals = 3;
    panel.plots_min = ImGui::GetCursorScreenPos();
    if (scrolls) {
        ImGui::BeginChild("plots_scroll",
                          ImVec2(0.0f, std::max(1.0f, plots_height - widgets::time_axis_height())), false,
                          ImGuiWindowFlags_NoScrollWithMouse);
        // Shift and the wheel, or Page Up and Down, scroll; the wheel alone zooms the plot under
        // it.
        const ImGuiIO& io = ImGui::GetIO();
        if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && io.KeyShift &&
            io.MouseWheel != 0.0f) {
            ImGui::SetScrollY(ImGui::GetScrollY() - io.MouseWheel * height / 2.0f);
        }
        if (pages != 0)
            ImGui::SetScrollY(ImGui::GetScrollY() +
                              static_cast<float>(pages) * ImGui::GetWindowHeight() * 0.9f);
    }
    const float plot_width = ImGui::GetContentRegionAvail().x;
    // The plots leave their own margins; no extra space between them, so n plots fill the region.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    for (std::size_t i = 0; i < plots.size(); ++i) {
        const PlotGroup& group = plots[i];
        if (memory.scroll_to == group.id) {
            if (scrolls) ImGui::SetScrollHereY(0.0f);
            memory.scroll_to.reset();
        }
        const std::vector<std::string> units = plot_units(group.series);
        widgets::PlotSetup setup;
        // From the group's id, not its position, so zoom and pan survive reordering.
        setup.id = ImHashData(&group.id.value, sizeof group.id.value, panel_id);
        setup.height = height;
        setup.x_axis_top = i == 0;
        setup.x_axis_bottom = i + 1 == plots.size() && !scrolls;
        setup.y_axis_min_width = 48.0f;
        setup.y2_axis = units.size() >= 2;
        setup.link_group = link_group;
        setup.fit_x_hints = std::span<const double>(hints, hint_count);
        setup.fit_x = fit_x;
        setup.legend = true;
        setup.y_follows_data = true;
        setup.content_key = content_key(group, inputs.shown_generation) ^
                            (memory.zoom_resets * 0x9E3779B97F4A7C15u);
        setup.markers = std::span<const widgets::PlotMarker>(markers, marker_count);
        if (restoring) {
            if (memory.restore->time)
                setup.set_x =
                    widgets::PlotRange{memory.restore->time->lo, memory.restore->time->hi};
            if (const auto found = memory.restore->y.find(group.id);
                found != memory.restore->y.end()) {
                if (found->second.y)
                    setup.set_y = widgets::PlotRange{found->second.y->lo, found->second.y->hi};
                if (found->second.y2)
                    setup.set_y2 = widgets::PlotRange{found->second.y2->lo, found->second.y2->hi};
            }
        }
        const PlotContentStep step{group,           i,           units,         extent.last_time,
                                   previous_newest, inputs.live, hover_at_start};
        const widgets::PlotResult result = widgets::plot(setup, step);
        PlotYRanges user;
        if (result.y_set) user.y = ValueRange{result.bounds.y0, result.bounds.y1};
        if (result.y2_set && result.y2) user.y2 = ValueRange{result.y2->y0, result.y2->y1};
        if (user.y || user.y2) memory.user_y[group.id] = user;
        panel.x0 = result.bounds.x0;
        panel.x1 = result.bounds.x1;
        panel.plots_max = ImVec2(ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y);
        const double resolution = (result.bounds.x1 - result.bounds.x0) /
                                  std::max(1.0, static_cast<double>(result.data_max.x - result.data_min.x));
        decimals = time_decimals(resolution);
        memory.resolution = resolution;
        if (computing(group)) draw_busy_sign(result);
        if (result.pointer) {
            pointer_time = result.pointer->x;
            if (result.right_clicked) {
                cursors.menu_time = result.pointer->x;
                memory.menu_plot = group.id;
                ImGui::OpenPopup(plot_menu_id);
            }
        }
    }
    ImGui::PopStyleVar();
    if (restoring) memory.restore.reset();
    if (scrolls) {
        ImGui::EndChild();
        widgets::time_axis({ImGui::GetID("plot panel time strip"), link_group, plot_width});
        panel.plots_max = ImVec2(ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y);
    }
    hover_time = pointer_time;
    show_plot_menu(plots, cursors, memory, panel);
    show_cursor_table(plots, cursors.a, cursors.b, decimals, table_height);
    return panel;
}

}  // namespace trovoplotter
