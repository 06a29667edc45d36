// The frames panel under the plots: its header line, the identifier table and the bit grid of the
// selected row.
#include <trovoplotter/ui/frames_view.hpp>

#include "bit_grid.hpp"
#include "frames_table.hpp"

#include <trovoplotter/core/app/shown_data.hpp>
#include <trovoplotter/core/app/status_text.hpp>
#include <trovoplotter/core/frames/identifier_text.hpp>
#include <trovoplotter/core/plot/time_readout.hpp>
#include <trovoplotter/ui/view_state.hpp>
#include <trovoplotter/ui/window_commands.hpp>
#include <widgets/side_panel.hpp>
#include <widgets/spinner.hpp>

#include <algorithm>

namespace trovoplotter {
namespace {

// The time the table shows bytes at: under the pointer, else at cursor A; none for the last frames.
struct BytesTime {
    std::optional<double> time;
    // Set whenever `time` is; null otherwise, so test `time` before reading it.
    const char* what = nullptr;
};
// The pointer wins over cursor A. The result is worked out once per frame and handed to header,
// table and grid, so they agree on the time.
BytesTime bytes_time(const PlotterApp& app, const ViewState& view) {
    // Without plots the plot panel leaves the pointer's time of the last plot drawn.
    if (view.hover_time && !app.plots.empty()) return {view.hover_time, "the pointer"};
    if (view.cursors.a) return {view.cursors.a, "cursor A"};
    return {};
}

// The decimals follow hover_resolution, the seconds one pixel of the plots covers, so zooming in
// can show a finer time.
std::string time_text(const ViewState& view, const BytesTime& at) {
    if (!at.time) return "Bytes of each identifier's last frame";
    return "Bytes at " + std::string(at.what) + ", " +
           format_seconds(*at.time, time_decimals(view.hover_resolution));
}

// The line that names the panel: the button that shows or hides it, what the overview holds (or
// that it is being counted), and the time the bytes are shown at.
void show_header(FramesViewState& frames, const std::string& at) {
    // A reference, so both toggles below write straight to the view state. show_frames_panel has
    // already chosen its layout by then; the panel opens or closes on the next frame.
    bool& shown = frames.shown;
    if (ImGui::ArrowButton("##frames_toggle", shown ? ImGuiDir_Down : ImGuiDir_Right))
        shown = !shown;
    // IsItemHovered refers to the last item, so the arrow's answer is kept before the word is
    // drawn. Either one brings up the tooltip.
    const bool toggle_hovered = ImGui::IsItemHovered();
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Frames");
    if (toggle_hovered || ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s (%s)",
                          shown ? "Hide the frames" : "Show the frames of every identifier",
                          window_command(CommandId::FramesView).shortcut);
    }
    if (ImGui::IsItemClicked()) shown = !shown;
    ImGui::SameLine();
    // With neither an overview nor a count under way, the header carries just its name.
    if (const FrameOverview* overview = frames.model.overview()) {
        ImGui::TextDisabled("%s identifiers, %s frames",
                            with_thousands(overview->identifiers).c_str(),
                            with_thousands(overview->frames).c_str());
    } else if (frames.model.computing_overview()) {
        widgets::spinner("##counting_frames", ImGui::GetTextLineHeight());
        ImGui::SameLine();
        ImGui::TextDisabled("Counting frames\u2026");
    }
    if (!shown) return;
    const float width = ImGui::CalcTextSize(at.c_str()).x;
    ImGui::SameLine(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - width));
    ImGui::TextDisabled("%s", at.c_str());
}

// Both ends get the same decimals, chosen for a thousandth of the range: a range of 10 s asks for
// a resolution of 0.01 s.
std::string range_text(const std::optional<TimeRange>& range) {
    if (!range) return "the whole log";
    const int decimals = time_decimals((range->to - range->from) / 1000.0);
    return format_seconds(range->from, decimals) + " to " + format_seconds(range->to, decimals);
}

// The grid of the selected row, or what to do to get one.
void show_grid_area(const PlotterApp& app, ViewState& view, const FrameOverview& overview,
                    const IdentifierRow* row, const trovo::DataSet& data,
                    std::optional<double> time, const RepaintHandle& repaint) {
    FramesViewState& frames = view.frames;
    // Null when nothing is selected, and also when the selected identifier and channel are not in
    // the present overview.
    if (!row) {
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextDisabled("Select an identifier to see how often each of its bits changes.");
        ImGui::PopTextWrapPos();
        return;
    }
    BitGridInputs inputs;
    inputs.row = row;
    const RowFrames row_frames(data, *row);
    // The same choice as in show_row, so the grid and the row's data cell show the same frame.
    inputs.bytes = time ? bytes_at(row_frames, *time) : last_bytes(row_frames);
    const ActivityRequest request{row->key, row->channel, view.visible_range};
    inputs.activity = frames.model.bit_activity(app, request, repaint);
    inputs.range_text = range_text(view.visible_range);
    inputs.all_defined = app.defined_signals.get();
    // app.defined_signals must be set here. `inputs` keeps plain pointers into its list, so it
    // must not outlive this call or a change to that list.
    for (const DefinedSignal& defined : app.defined_signals->signals) {
        // A signal defined without a channel belongs to the identifier on each channel; one
        // defined for channel 2 is left out of the grid for channel 1.
        if (defined.identifier == row->key &&
            (!defined.channel || *defined.channel == row->channel))
            inputs.defined.push_back(&defined);
    }
    ImGui::TextUnformatted(identifier_text(row->key).c_str());
    const std::string_view name = identifier_name(data, row->filed);
    if (!name.empty()) {
        ImGui::SameLine();
        ImGui::TextUnformatted(name.data(), name.data() + name.size());
    }
    if (overview.several_channels) {
        ImGui::SameLine();
        ImGui::TextDisabled("channel %u", static_cast<unsigned>(row->channel));
    }
    // Definitions made in the grid are queued in the view state; run_frame carries them out on the
    // next frame, before this panel is drawn again.
    show_bit_grid(frames, inputs, view.signal_definitions);
}

void show_content(const PlotterApp& app, ViewState& view, const trovo::DataSet& data,
                  std::optional<double> time, const RepaintHandle& repaint) {
    FramesViewState& frames = view.frames;
    const FrameOverview* overview = frames.model.overview();
    if (!overview) return;
    const ImVec2 region = ImGui::GetContentRegionAvail();
    // Looked up again on each frame because the overview may have been replaced. It is done before
    // the table is drawn, so a row clicked now reaches the grid on the next frame.
    const IdentifierRow* selected =
        frames.selected ? find_row(*overview, frames.selected->key, frames.selected->channel)
                        : nullptr;
    // The grid takes what its row needs, or the width for 8 without one, but at most half. In a
    // region of 900 with a grid of 300 and a spacing of 8, the table gets 592; in a region of 500
    // the grid is held to 250.
    const float grid_width =
        std::min(region.x * 0.5f, bit_grid_width(selected ? selected->longest() : 8));
    show_identifier_table(
        *overview, data, view.filter_text, time, frames,
        ImVec2(std::max(1.0f, region.x - grid_width - ImGui::GetStyle().ItemSpacing.x), region.y));
    ImGui::SameLine();
    ImGui::BeginChild("bit_grid", ImVec2(0.0f, region.y), false, ImGuiWindowFlags_NoScrollbar);
    show_grid_area(app, view, *overview, selected, data, time, repaint);
    ImGui::EndChild();
}

}  // namespace

// Returns the size left for the plots, which the caller draws next from the cursor.
ImVec2 show_frames_panel(const PlotterApp& app, ViewState& view, const RepaintHandle& repaint) {
    FramesViewState& frames = view.frames;
    // Runs even while the panel is hidden, because the header still shows the counts, and before
    // anything reads the overview.
    frames.model.follow(app, repaint);
    const trovo::DataSet* data = shown_data(app);
    if (!data) return ImGui::GetContentRegionAvail();
    const BytesTime at = bytes_time(app, view);
    const std::string at_text = time_text(view, at);
    if (!frames.shown) {
        // Only the header line, at the bottom.
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        const ImVec2 region = ImGui::GetContentRegionAvail();
        const float height = ImGui::GetFrameHeightWithSpacing();
        // In a region 600 high with a header of 24, the strip starts 576 down and the plots get
        // those 576.
        ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + region.y - height));
        ImGui::BeginChild("frames_strip", ImVec2(region.x, height), false,
                          ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
        show_header(frames, at_text);
        ImGui::EndChild();
        // The plots are drawn after this but belong above the strip, so the cursor goes back to
        // the top.
        ImGui::SetCursorScreenPos(origin);
        return ImVec2(region.x, std::max(0.0f, region.y - height));
    }
    widgets::begin_bottom_panel("frames_panel", frames_panel_height, frames_panel_min_height);
    show_header(frames, at_text);
    show_content(app, view, *data, at.time, repaint);
    return widgets::end_bottom_panel();
}

}  // namespace trovoplotter
