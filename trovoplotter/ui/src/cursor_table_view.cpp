// The cursor table under the plots, drawn from the rows the model makes.
#include <trovoplotter/ui/cursor_table_view.hpp>

#include <trovoplotter/core/plot/cursor_table.hpp>
#include <trovoplotter/core/plot/time_readout.hpp>

#include <imgui.h>

#include <algorithm>
#include <string>

namespace trovoplotter {
namespace {

// Counts a series once for each group that holds it, so groups of 2 and 3 series give 5, the
// number of data rows the height is worked out for.
std::size_t series_count(std::span<const PlotGroup> plots) {
    std::size_t count = 0;
    for (const PlotGroup& group : plots) count += group.series.size();
    return count;
}

// A stale reading is dimmed: the message had stopped before the cursor.
void reading_cell(const std::string& text, bool stale) {
    ImGui::TableNextColumn();
    // Push and pop hang on the same flag, which keeps ImGui's style stack balanced.
    if (stale) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextUnformatted(text.c_str());
    if (stale) ImGui::PopStyleColor();
}

}  // namespace

// With neither cursor set the height is 0, which show_cursor_table takes as nothing to draw.
float cursor_table_height(std::span<const PlotGroup> plots, std::optional<double> a, std::optional<double> b,
                          float available) {
    if (!a && !b) return 0.0f;
    // The cursor line, then the header and one row per series, each a line with the cell padding.
    const ImGuiStyle& style = ImGui::GetStyle();
    // The extra one is the header row: 3 series need 4 rows.
    const float rows = static_cast<float>(series_count(plots) + 1);
    const float wanted = ImGui::GetTextLineHeightWithSpacing() +
                         rows * (ImGui::GetTextLineHeight() + 2.0f * style.CellPadding.y + 1.0f) + style.ItemSpacing.y;
    // At most a third of the space: with 600 available the table gets 200 at the most and scrolls
    // its rows beyond that. The inner max keeps a negative `available` from giving a negative
    // height.
    return std::min(wanted, std::max(available / 3.0f, 0.0f));
}

void show_cursor_table(std::span<const PlotGroup> plots, std::optional<double> a, std::optional<double> b,
                       int decimals, float height) {
    // ImGui reads a child height of 0 as "all that is left", so a zero height must not reach
    // BeginChild.
    if (height <= 0.0f) return;
    ImGui::BeginChild("cursor_table", ImVec2(0.0f, height), false, ImGuiWindowFlags_NoScrollbar);
    std::string line;
    if (a) line += "A: " + format_seconds(*a, decimals);
    // The gap is added only after an A reading, so B alone starts at the left edge.
    if (b) line += std::string(line.empty() ? "" : "   ") + "B: " + format_seconds(*b, decimals);
    const std::string interval = cursor_interval(a, b, decimals);
    if (!interval.empty()) line += "   " + interval;
    ImGui::TextUnformatted(line.c_str());

    constexpr ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY |
                                      ImGuiTableFlags_SizingStretchProp;
    // EndTable may be called only when BeginTable returned true, whereas EndChild below is due in
    // either case.
    if (ImGui::BeginTable("cursor_rows", 4, flags, ImGui::GetContentRegionAvail())) {
        ImGui::TableSetupScrollFreeze(0, 1);
        // Stretch weights, not widths: 2 of 6 in total gives the names a third of the table.
        ImGui::TableSetupColumn("Series", ImGuiTableColumnFlags_WidthStretch, 2.0f);
        ImGui::TableSetupColumn("A", ImGuiTableColumnFlags_WidthStretch, 1.5f);
        ImGui::TableSetupColumn("B", ImGuiTableColumnFlags_WidthStretch, 1.5f);
        // U+2212 is in the glyph ranges that load_fonts asks for; another sign may need adding
        // there.
        ImGui::TableSetupColumn("B \u2212 A", ImGuiTableColumnFlags_WidthStretch, 1.0f);
        ImGui::TableHeadersRow();
        for (const CursorRow& row : cursor_rows(plots, a, b)) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(row.series.c_str());
            reading_cell(row.at_a, row.stale_a);
            reading_cell(row.at_b, row.stale_b);
            // The difference rests on both readings, so one stale side is enough to dim it.
            reading_cell(row.difference, row.stale_a || row.stale_b);
        }
        ImGui::EndTable();
    }
    ImGui::EndChild();
}

}  // namespace trovoplotter
