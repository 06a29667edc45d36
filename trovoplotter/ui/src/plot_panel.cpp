// The central plot area: one plot per group, stacked, on one linked time axis that never leaves the
// data and follows the newest data during live capture; the cursors, their keys and menu, the
// time readout and the export buttons.
#include <trovoplotter/ui/plot_panel.hpp>

#include <trovoplotter/core/plot/time_readout.hpp>
#include <trovoplotter/ui/cursor_table_view.hpp>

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
#include <string>

namespace trovoplotter {
namespace {

ImU32 to_imgui(const Srgb8& c) { return IM_COL32(c.r, c.g, c.b, c.a); }

// The GLFW backend uses GLFW's key codes as ImGui's key indices; a letter's code is its upper-case
// ASCII code.
constexpr int key_a = 'A';
constexpr int key_b = 'B';
constexpr int key_e = 'E';
constexpr int key_s = 'S';

constexpr const char* export_csv_label = "Export CSV\u2026";
constexpr const char* save_png_label = "Save PNG\u2026";
constexpr const char* plot_menu_id = "plot menu";

const ImU32 cursor_a_colour = IM_COL32(255, 200, 60, 255);
const ImU32 cursor_b_colour = IM_COL32(90, 200, 255, 255);

// Changes when the plot shows other series or another data set, so that y fits them again.
std::uint64_t content_key(const PlotGroup& group, std::uint64_t data_key) {
    std::uint64_t key = data_key ^ 0x9E3779B97F4A7C15u;
    for (const SignalSeries& series : group.series) {
        key = (key ^ NodeId::series(series.key).raw()) * 0x100000001B3u;
    }
    return key;
}

// Keys of the panel; none while a text field or any popup has the keyboard.
void handle_keys(PlotCursors& cursors, std::optional<double> pointer_time, std::optional<PlotPanelCommand>& command) {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.WantTextInput || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) return;
    if (io.KeyCtrl) {
        if (ImGui::IsKeyPressed(key_e, false)) command = PlotPanelCommand::ExportCsv;
        if (ImGui::IsKeyPressed(key_s, false)) command = PlotPanelCommand::SavePng;
        return;
    }
    if (pointer_time && ImGui::IsKeyPressed(key_a, false)) cursors.a = pointer_time;
    if (pointer_time && ImGui::IsKeyPressed(key_b, false)) cursors.b = pointer_time;
    if (ImGui::IsKeyPressedMap(ImGuiKey_Escape, false)) cursors.a = cursors.b = std::nullopt;
}

void show_buttons(std::optional<PlotPanelCommand>& command) {
    if (ImGui::SmallButton(export_csv_label)) command = PlotPanelCommand::ExportCsv;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("The plotted series over the visible time range (Ctrl+E)");
    ImGui::SameLine();
    if (ImGui::SmallButton(save_png_label)) command = PlotPanelCommand::SavePng;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("The plots as shown (Ctrl+S)");
    ImGui::SameLine();
    ImGui::TextDisabled("Cursors: A, B at the pointer; Esc clears");
}

void show_plot_menu(PlotCursors& cursors, std::optional<PlotPanelCommand>& command) {
    if (!ImGui::BeginPopup(plot_menu_id)) return;
    if (ImGui::MenuItem("Set cursor A here", "A")) cursors.a = cursors.menu_time;
    if (ImGui::MenuItem("Set cursor B here", "B")) cursors.b = cursors.menu_time;
    if (ImGui::MenuItem("Clear cursors", "Esc", false, cursors.a || cursors.b)) cursors.a = cursors.b = std::nullopt;
    ImGui::Separator();
    if (ImGui::MenuItem(export_csv_label, "Ctrl+E")) command = PlotPanelCommand::ExportCsv;
    if (ImGui::MenuItem(save_png_label, "Ctrl+S")) command = PlotPanelCommand::SavePng;
    ImGui::EndPopup();
}

// The time under the pointer in the top right corner of the plot it is over.
void draw_time_readout(const widgets::PlotResult& plot, const std::optional<trovo::DateTime>& start_time) {
    const double span = plot.bounds.x1 - plot.bounds.x0;
    const double resolution = span / std::max(1.0, static_cast<double>(plot.data_max.x - plot.data_min.x));
    const std::string text = format_time_readout(plot.pointer->x, resolution, start_time);
    if (text.empty()) return;
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    const float pad = std::max(2.0f, std::floor(ImGui::GetFontSize() * 0.3f));
    const ImVec2 max(plot.data_max.x - 2.0f * pad, plot.data_min.y + 2.0f * pad + size.y + 2.0f * pad);
    const ImVec2 min(max.x - size.x - 2.0f * pad, plot.data_min.y + 2.0f * pad);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_PopupBg, 0.85f));
    draw->AddText(ImVec2(min.x + pad, min.y + pad), ImGui::GetColorU32(ImGuiCol_Text), text.c_str());
}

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

PlotPanelResult show_plot_panel(const std::vector<PlotGroup>& plots, std::optional<double>& hover_time,
                                std::optional<double>& data_end_time, PlotCursors& cursors,
                                const PlotPanelInputs& inputs) {
    PlotPanelResult panel;
    if (plots.empty()) {
        ImGui::TextUnformatted("Click a signal in the tree to plot it.");
        return panel;
    }
    const DataExtent extent = data_extent(plots);
    const std::optional<double> previous_newest = data_end_time;
    if (std::isfinite(extent.last_time)) data_end_time = extent.last_time;
    const std::optional<double> hover_at_start = hover_time;
    handle_keys(cursors, hover_at_start, panel.command);
    show_buttons(panel.command);

    const float available = ImGui::GetContentRegionAvail().y;
    const float table_height = cursor_table_height(plots, cursors.a, cursors.b, available);
    const float height = plot_height(available - table_height, plots.size());

    widgets::PlotMarker markers[2];
    std::size_t marker_count = 0;
    if (cursors.a) markers[marker_count++] = {*cursors.a, cursor_a_colour, "A"};
    if (cursors.b) markers[marker_count++] = {*cursors.b, cursor_b_colour, "B"};

    // Every auto-fitted plot spans the data of all plots.
    double hints[2];
    std::size_t hint_count = 0;
    if (std::isfinite(extent.first_time)) hints[hint_count++] = extent.first_time;
    if (std::isfinite(extent.last_time)) hints[hint_count++] = extent.last_time;

    const ImGuiID panel_id = ImGui::GetID("plot panel");
    const ImGuiID link_group = ImGui::GetID("plot panel time axis");
    std::optional<double> pointer_time;
    int decimals = 3;
    panel.plots_min = ImGui::GetCursorScreenPos();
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
        setup.y_follows_data = true;
        setup.content_key = content_key(group, inputs.data_key);
        setup.markers = std::span<const widgets::PlotMarker>(markers, marker_count);
        const PlotContentStep step{group, i, extent.last_time, previous_newest, inputs.live, hover_at_start};
        const widgets::PlotResult result = widgets::plot(setup, step);
        panel.x0 = result.bounds.x0;
        panel.x1 = result.bounds.x1;
        panel.plots_max = ImVec2(ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y);
        const double resolution = (result.bounds.x1 - result.bounds.x0) /
                                  std::max(1.0, static_cast<double>(result.data_max.x - result.data_min.x));
        decimals = time_decimals(resolution);
        if (result.pointer) {
            pointer_time = result.pointer->x;
            draw_time_readout(result, inputs.start_time);
            if (result.right_clicked) {
                cursors.menu_time = result.pointer->x;
                ImGui::OpenPopup(plot_menu_id);
            }
        }
    }
    ImGui::PopStyleVar();
    hover_time = pointer_time;
    show_plot_menu(cursors, panel.command);
    show_cursor_table(plots, cursors.a, cursors.b, decimals, table_height);
    return panel;
}

}  // namespace trovoplotter
