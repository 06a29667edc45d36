// The frame loop: one call per displayed frame rebuilds the whole window from the record. The
// menu bar, the keys and the widgets only queue requests; the record's lists change after the side
// panel is drawn.
#include <trovoplotter/ui/frame_loop.hpp>

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/app/display_name.hpp>
#include <trovoplotter/core/app/file_requests.hpp>
#include <trovoplotter/core/app/shown_data.hpp>
#include <trovoplotter/core/app/shown_series.hpp>
#include <trovoplotter/core/app/signal_definition.hpp>
#include <trovoplotter/core/app/status_text.hpp>
#include <trovoplotter/core/app/store_cache.hpp>
#include <trovoplotter/core/app/tree_requests.hpp>
#include <trovoplotter/core/live/live_step.hpp>
#include <trovoplotter/core/plot/plot_export.hpp>
#include <trovoplotter/core/plot_list/plot_list_actions.hpp>
#include <trovoplotter/core/session/restore_session.hpp>
#include <trovoplotter/ui/decoding_modal.hpp>
#include <trovoplotter/ui/files_tab.hpp>
#include <trovoplotter/ui/frames_view.hpp>
#include <trovoplotter/ui/guidance.hpp>
#include <trovoplotter/ui/menu_bar.hpp>
#include <trovoplotter/ui/message_line.hpp>
#include <trovoplotter/ui/plot_list_view.hpp>
#include <trovoplotter/ui/plot_panel.hpp>
#include <trovoplotter/ui/session_keys.hpp>
#include <trovoplotter/ui/session_requests.hpp>
#include <trovoplotter/ui/signals_tab.hpp>
#include <trovoplotter/ui/status_bar.hpp>
#include <trovoplotter/ui/window_commands.hpp>
#include <widgets/side_panel.hpp>

#include <imgui_internal.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace trovoplotter {
namespace {

// A selectable button just wide enough for its text. A click sets `tab` at once, so the
// content drawn below already follows it.
void tab_button(const char* label, SidePanelTab value, SidePanelTab& tab) {
    if (ImGui::Selectable(label, tab == value, 0, ImGui::CalcTextSize(label))) tab = value;
}

void show_tab_area(const PlotterApp& app, ViewState& view, FileDialog& dialog,
                   std::vector<TreeRequest>& tree_requests, std::vector<FileRequest>& file_requests) {
    tab_button("Signals", SidePanelTab::Signals, view.tab);
    ImGui::SameLine();
    tab_button("Files", SidePanelTab::Files, view.tab);
    ImGui::Separator();
    if (view.tab == SidePanelTab::Signals) {
        show_signals_tab(app, view.filter_text, view.signal_tree, tree_requests);
    } else {
        show_files_tab(app, dialog, file_requests);
    }
}

// A panel size given from outside (a restored session) is taken before the panel is drawn; the
// size drawn is kept for saving.
void take_panel_size(const char* id, float fallback, std::optional<float>& to_set,
                     std::optional<float>& drawn) {
    if (to_set) widgets::set_panel_size(id, *to_set);
    to_set.reset();
    drawn = widgets::panel_size(id, fallback);
}

std::optional<DecodingProgress> decoding_progress(const PlotterApp& app) {
    if (!app.pending_job) return std::nullopt;
    return DecodingProgress{display_name(app.pending_job->path), decode_fraction(*app.pending_job),
                            decode_amount_text(*app.pending_job, std::chrono::steady_clock::now())};
}

// What the panel's export commands do: CSV at once, PNG from the next frame (see ViewState).
void execute_plot_panel_command(PlotterApp& app, ViewState& view, FrameInputs& inputs, const PlotPanelResult& panel) {
    if (!panel.command) return;
    if (*panel.command == PlotPanelCommand::ExportCsv) {
        if (computing_series(app)) {
            // A series still being computed would be missing from the file without a word.
            report_failure(
                app.messages, MessageTopic::Export,
                "Export CSV: the plotted series are still being computed; try again in a moment.");
            return;
        }
        const auto path = inputs.dialog.save("CSV files", "csv", "plots.csv");
        if (!path) return;
        const support::Status written = export_visible_csv(*path, app.plots, panel.x0, panel.x1);
        if (written.ok()) clear_messages(app.messages, MessageTopic::Export);
        else report_failure(app.messages, MessageTopic::Export, written.error());
    } else {
        view.png_to_save = inputs.dialog.save("PNG images", "png", "plots.png");
        if (view.png_to_save && inputs.repaint) inputs.repaint();
    }
}

// The plots, each taking its time readout and fitting y to what it shows.
PlotPanelResult show_plots(PlotterApp& app, ViewState& view) {
    PlotPanelInputs panel_inputs;
    panel_inputs.live = app.live_receiver.has_value();
    panel_inputs.start_time = wall_clock_start(app);
    panel_inputs.shown_generation = app.shown_generation;
    panel_inputs.layout_pending = app.pending_layout.has_value();
    const bool capture = view.png_to_save.has_value();
    const PlotPanelResult panel = show_plot_panel(app.plots, view.hover_time, view.data_end_time,
                                                  view.cursors, view.plot_panel, panel_inputs);
    const float width = panel.plots_max.x - panel.plots_min.x;
    view.hover_resolution = width > 0.0f ? (panel.x1 - panel.x0) / static_cast<double>(width) : 0.0;
    view.visible_range.reset();
    if (!app.plots.empty() && panel.x1 > panel.x0)
        view.visible_range = TimeRange{panel.x0, panel.x1};
    if (capture) {
        view.png_capture = PngCapture{*view.png_to_save, panel.plots_min, panel.plots_max};
        view.png_to_save.reset();
    }
    return panel;
}

void show_central_area(PlotterApp& app, ViewState& view, FrameInputs& inputs) {
    const MessageLineChoice choice = show_message_line(app.messages);
    if (wants_central_guide(app)) {
        show_central_guide(app);
    } else {
        // The frames under the plots; they show the pointer's time and the plots' range of the
        // frame before, the plots being drawn after them.
        const ImVec2 plots_area = show_frames_panel(app, view, inputs.repaint);
        ImGui::BeginChild("plots_area", plots_area, false,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
        const PlotPanelResult panel = show_plots(app, view);
        ImGui::EndChild();
        execute_plot_panel_command(app, view, inputs, panel);
        if (!panel.actions.empty()) {
            execute_plot_list_actions(app.plots, app.next_plot_id, panel.actions);
            if (inputs.repaint) inputs.repaint();
        }
    }
    // Carried out after drawing, like every other request.
    if (choice.dismissed) app.messages.erase(app.messages.begin() + static_cast<std::ptrdiff_t>(*choice.dismissed));
    if (choice.action == MessageAction::DecodeWithDefaultAttributes) {
        execute_file_requests(app, {UseDefaultAttributes{true}}, inputs.repaint);
    }
    if ((choice.dismissed || choice.action != MessageAction::None) && inputs.repaint) inputs.repaint();
    // The next frame executes what the frames view queued.
    if (!view.signal_definitions.empty() && inputs.repaint) inputs.repaint();
}

}  // namespace

void run_frame(PlotterApp& app, ViewState& view, FrameInputs inputs) {
    // 1. A finished decode job and finished series; 2. the repaint handle (in `inputs`); 3. live
    // frames.
    take_decode_result(app);
    take_series_results(app);
    live_step(app, inputs.repaint);
    count_cache(app, std::chrono::steady_clock::now());

    std::vector<TreeRequest> tree_requests;
    std::vector<PlotListAction> plot_list_actions;
    std::vector<FileRequest> file_requests = std::move(inputs.dropped);

    // 4. The menu bar and the window's keys; like the widgets, they only queue requests.
    CommandTarget commands{app, view, inputs.dialog, file_requests};
    show_menu_bar(commands);
    run_command_keys(commands);

    // The window fills the work area left under the menu bar of this very frame.
    const ImRect work = static_cast<ImGuiViewportP*>(ImGui::GetMainViewport())->GetBuildWorkRect();
    ImGui::SetNextWindowPos(work.Min);
    ImGui::SetNextWindowSize(
        ImVec2(work.GetWidth(), std::max(1.0f, work.GetHeight() - status_bar_height())));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("##trovoplotter", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar(3);

    // 5. The side panel; its widgets only queue requests.
    take_panel_size("side_panel", side_panel_width, view.panel_sizes_to_set.side_panel_width,
                    view.panel_sizes.side_panel_width);
    widgets::begin_side_panel("side_panel", side_panel_width, side_panel_min_width);
    ImVec2 tab_area = ImGui::GetContentRegionAvail();
    if (view.plot_list_shown) {
        take_panel_size("plot_list_panel", plot_list_height,
                        view.panel_sizes_to_set.plot_list_height,
                        view.panel_sizes.plot_list_height);
        widgets::begin_bottom_panel("plot_list_panel", plot_list_height, plot_list_min_height);
        if (const auto chosen = show_plot_list(app.plots, view.plot_list_tree, plot_list_actions)) {
            view.plot_panel.scroll_to = chosen;
        }
        tab_area = widgets::end_bottom_panel();
    }
    ImGui::BeginChild("tab_area", tab_area, false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    show_tab_area(app, view, inputs.dialog, tree_requests, file_requests);
    ImGui::EndChild();
    widgets::end_side_panel();

    queue_session_keys(view.session_requests);

    const bool requested = !tree_requests.empty() || !plot_list_actions.empty() ||
                           !file_requests.empty() || !view.signal_definitions.empty() ||
                           !view.session_requests.empty();
    // A session first: the files dropped with it are added to it, as on the command line.
    execute_session_requests(app, view, inputs.dialog, inputs.repaint);
    execute_tree_requests(app, tree_requests, inputs.repaint);
    execute_plot_list_actions(app.plots, app.next_plot_id, plot_list_actions);
    execute_file_requests(app, file_requests, inputs.repaint);
    // Queued by the frames view, drawn in the central area of the frame before.
    execute_signal_definitions(app, view.signal_definitions, inputs.repaint);
    // Whatever changed the shown data this frame, the plots drawn below come from it.
    follow_shown_data(app, inputs.repaint);
    // A restored layout's plots, once the data set they are made from is shown.
    apply_pending_layout(app, inputs.repaint);
    // The side panel was drawn before the requests changed the record (a swatch, the plot list):
    // one more frame shows it as it now is, even when no input follows.
    if (requested && inputs.repaint) inputs.repaint();

    // 6. The central panel.
    ImGui::BeginChild("central", ImGui::GetContentRegionAvail(), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar |
                          ImGuiWindowFlags_NoScrollWithMouse);
    show_central_area(app, view, inputs);
    ImGui::EndChild();
    ImGui::End();

    show_status_bar(app, view);
    show_help_windows(view);

    // 7. The decoding modal, also for a job started by a request of this very frame.
    if (show_decoding_modal(decoding_progress(app), inputs.heading_font)) {
        cancel_decode(app);
        // This frame drew the modal; the next one shows the window without it.
        if (inputs.repaint) inputs.repaint();
    }
}

}  // namespace trovoplotter
