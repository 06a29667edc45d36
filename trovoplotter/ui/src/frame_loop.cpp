// The frame loop: one call per displayed frame rebuilds the whole window from the record. The
// widgets only queue requests; the record's lists change after the side panel is drawn.
#include <trovoplotter/ui/frame_loop.hpp>

#include <trovoplotter/core/app/decode_jobs.hpp>
#include <trovoplotter/core/app/display_name.hpp>
#include <trovoplotter/core/app/file_requests.hpp>
#include <trovoplotter/core/app/tree_requests.hpp>
#include <trovoplotter/core/app/report.hpp>
#include <trovoplotter/core/live/live_step.hpp>
#include <trovoplotter/core/plot/plot_export.hpp>
#include <trovoplotter/core/plot_list/plot_list_actions.hpp>
#include <trovoplotter/ui/decoding_modal.hpp>
#include <trovoplotter/ui/files_tab.hpp>
#include <trovoplotter/ui/plot_list_view.hpp>
#include <trovoplotter/ui/plot_panel.hpp>
#include <trovoplotter/ui/signals_tab.hpp>
#include <widgets/side_panel.hpp>

#include <cstdint>
#include <optional>
#include <string>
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
        show_signals_tab(view.filter_text, view.signal_tree, app.tree, tree_requests);
    } else {
        show_files_tab(app, dialog, file_requests);
    }
}

// Why the last decode failed, above the plots until dismissed or until data is shown.
void show_message_line(std::optional<std::string>& message) {
    if (!message) return;
    if (ImGui::SmallButton("Dismiss")) {
        message.reset();
        return;
    }
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.55f, 0.45f, 1.0f));
    ImGui::TextWrapped("%s", message->c_str());
    ImGui::PopStyleColor();
    ImGui::Separator();
}

// What the panel's export commands do: CSV at once, PNG from the next frame (see ViewState).
void execute_plot_panel_command(PlotterApp& app, ViewState& view, FrameInputs& inputs, const PlotPanelResult& panel) {
    if (!panel.command) return;
    if (*panel.command == PlotPanelCommand::ExportCsv) {
        const auto path = inputs.dialog.save("CSV files", "csv", "plots.csv");
        if (!path) return;
        const support::Status written = export_visible_csv(*path, app.plots, panel.x0, panel.x1);
        if (!written.ok()) {
            report(written.error());
            app.message = written.error();
        }
    } else {
        view.png_to_save = inputs.dialog.save("PNG images", "png", "plots.png");
        if (view.png_to_save && inputs.repaint) inputs.repaint();
    }
}

// The shown data set: live capture, else the selected log.
const trovo::DataSet* shown_data(const PlotterApp& app) {
    return app.live_data ? &*app.live_data : app.active_data.get();
}

}  // namespace

void run_frame(PlotterApp& app, ViewState& view, FrameInputs inputs) {
    // 1. A finished decode job; 2. the repaint handle (in `inputs`); 3. live frames.
    take_decode_result(app);
    live_step(app, inputs.repaint);

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("##trovoplotter", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar(3);

    // 4. The side panel; its widgets only queue requests.
    std::vector<TreeRequest> tree_requests;
    std::vector<PlotListAction> plot_list_actions;
    std::vector<FileRequest> file_requests = std::move(inputs.dropped);
    widgets::begin_side_panel("side_panel", side_panel_width, side_panel_min_width);
    widgets::begin_bottom_panel("plot_list_panel", plot_list_height, plot_list_min_height);
    show_plot_list(app.plots, view.plot_list_tree, plot_list_actions);
    const ImVec2 tab_area = widgets::end_bottom_panel();
    ImGui::BeginChild("tab_area", tab_area, false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    show_tab_area(app, view, inputs.dialog, tree_requests, file_requests);
    ImGui::EndChild();
    widgets::end_side_panel();

    execute_tree_requests(app, tree_requests);
    execute_plot_list_actions(app.plots, app.next_plot_id, plot_list_actions);
    execute_file_requests(app, file_requests, inputs.repaint);

    // 5. The central panel.
    ImGui::BeginChild("central", ImGui::GetContentRegionAvail(), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NoScrollbar |
                          ImGuiWindowFlags_NoScrollWithMouse);
    show_message_line(app.message);
    PlotPanelInputs panel_inputs;
    panel_inputs.live = app.live_receiver.has_value();
    if (const trovo::DataSet* data = shown_data(app)) {
        panel_inputs.start_time = data->start_time;
        panel_inputs.data_key = reinterpret_cast<std::uintptr_t>(data);
    }
    const bool capture = view.png_to_save.has_value();
    const PlotPanelResult panel =
        show_plot_panel(app.plots, view.hover_time, view.data_end_time, view.cursors, panel_inputs);
    if (capture) {
        view.png_capture = PngCapture{*view.png_to_save, panel.plots_min, panel.plots_max};
        view.png_to_save.reset();
    }
    execute_plot_panel_command(app, view, inputs, panel);
    ImGui::EndChild();

    // 6. The decoding modal, also for a job started by a request of this very frame.
    std::optional<std::string> decoding;
    if (app.pending_job) decoding = display_name(app.pending_job->path);
    show_decoding_modal(decoding, inputs.heading_font);

    ImGui::End();
}

}  // namespace trovoplotter
