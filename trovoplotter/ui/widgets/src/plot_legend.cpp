// Legend rows, their folding, and the tooltip of the folded entries.
#include "plot_legend.hpp"

#include "legend_placement.hpp"
#include "plot_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace widgets {
namespace {

// Draws the legend box over the data area. draw_legend counts the named lines, folds them into the
// rows that fit, measures the names it will show, and only then picks a corner, because that
// choice needs the box's size. The chosen corner is kept under the plot's id and handed back to
// the next choice. Names are slices of the one string `state.names`, so the line records are only
// valid together with it, and a line with an empty name gets no row.
std::string_view name_of(const PlotContextState& state, const LineRecord& line) {
    return std::string_view(state.names).substr(line.name_begin, line.name_size);
}

float text_width(std::string_view text) {
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

// For line colours, which are packed values and not style entries; unlike with_alpha it leaves the
// global style alpha out.
ImU32 faded(ImU32 colour, float opacity) {
    ImVec4 c = ImGui::ColorConvertU32ToFloat4(colour);
    c.w *= opacity;
    return ImGui::ColorConvertFloat4ToU32(c);
}

// Every named line: its swatch and its name, dimmed where the line asks for it.
void list_entries_in_tooltip(const PlotContextState& state, float swatch) {
    const float font = ImGui::GetFontSize();
    ImGui::BeginTooltip();
    for (const LineRecord& line : state.lines) {
        if (line.name_size == 0) continue;
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float top = at.y + (font - swatch) / 2.0f;
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x, top),
                                                  ImVec2(at.x + swatch, top + swatch), line.colour);
        // Drawing into the draw list does not move the cursor, so an item of the swatch's size
        // holds its place and SameLine puts the name beside it.
        ImGui::Dummy(ImVec2(swatch, font));
        ImGui::SameLine();
        const std::string_view name = name_of(state, line);
        if (line.dimmed) {
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetColorU32(ImGuiCol_TextDisabled));
        }
        // The end pointer is needed because a name is followed by the next one in the shared
        // string, not by a terminator.
        ImGui::TextUnformatted(name.data(), name.data() + name.size());
        if (line.dimmed) ImGui::PopStyleColor();
    }
    ImGui::EndTooltip();
}

}  // namespace

// Five entries in three rows give two shown and three hidden; in one row, none shown and five
// hidden. No rows at all must be caught before `rows - 1`, which would wrap round.
LegendFold fold_legend(std::size_t entries, std::size_t rows) {
    if (entries <= rows) return {entries, 0};
    if (rows == 0) return {};
    return {rows - 1, entries - (rows - 1)};
}

// With a height of 60, rows of 13 and gap and pad of 3, (60 - 6 + 3) / 16 = 3.56 gives 3 rows,
// which take 51; a fourth would need 67. Too little height gives zero or less, which must not
// reach the cast to an unsigned type.
std::size_t legend_rows_that_fit(float height, float row_height, float gap, float pad) {
    // n rows take 2 pad + n row_height + (n - 1) gap.
    const float rows = std::floor((height - 2.0f * pad + gap) / (row_height + gap));
    return rows > 0.0f ? static_cast<std::size_t>(rows) : 0;
}

void draw_legend(ImDrawList* draw, const PlotContextState& state, const ImRect& data,
                 const PlotTransform& left, const PlotTransform& right, ImGuiID plot_id,
                 bool hovered) {
    const AxisMetrics m = axis_metrics();
    const float font = m.font;
    const float pad = m.pad;
    const float margin = pad * 2.0f;
    const float swatch = std::floor(font * 0.7f);
    const auto entries = static_cast<std::size_t>(
        std::count_if(state.lines.begin(), state.lines.end(),
                      [](const LineRecord& l) { return l.name_size > 0; }));
    // The margin comes off twice because the box stands clear of the data area's edges; gap and
    // pad are both `pad`, as in the box height below.
    const LegendFold fold = fold_legend(
        entries, legend_rows_that_fit(data.GetHeight() - 2.0f * margin, font, pad, pad));
    const std::size_t rows = fold.shown + (fold.hidden > 0 ? 1 : 0);
    if (rows == 0) return;

    char more[32] = "";
    if (fold.hidden > 0) std::snprintf(more, sizeof more, "+%zu more", fold.hidden);
    float widest = text_width(more);
    std::size_t seen = 0;
    for (const LineRecord& line : state.lines) {
        if (line.name_size == 0) continue;
        // Stops at the first folded entry; the drawing loop below must count the same way, or a
        // name that was not measured could overrun the box.
        if (seen++ == fold.shown) break;
        widest = std::max(widest, text_width(name_of(state, line)));
    }
    const auto row_count = static_cast<float>(rows);
    // Across: pad, swatch, pad, text, pad. Down: a pad at either end and one between neighbouring
    // rows.
    const ImVec2 size(pad * 3.0f + swatch + widest,
                      pad * 2.0f + row_count * font + (row_count - 1.0f) * pad);
    // A reference into the remembered state, so the assignment below also stores the choice for
    // the next frame.
    std::optional<LegendCorner>& corner = remembered_legend_corner(plot_id);
    corner = choose_legend_corner(legend_corner_crossings(state, left, right, size, data, margin),
                                  corner);
    const ImRect box = legend_box(*corner, size, data, margin);
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const float opacity = box.Contains(mouse) ? 0.25f : 1.0f;
    draw->AddRectFilled(box.Min, box.Max, with_alpha(ImGuiCol_PopupBg, 0.6f * opacity));
    draw->AddRect(box.Min, box.Max, with_alpha(ImGuiCol_Border, opacity));

    const float text_x = box.Min.x + pad * 2.0f + swatch;
    float y = box.Min.y + pad;
    seen = 0;
    for (const LineRecord& line : state.lines) {
        if (line.name_size == 0) continue;
        if (seen++ == fold.shown) break;
        const float swatch_y = y + (font - swatch) / 2.0f;
        draw->AddRectFilled(ImVec2(box.Min.x + pad, swatch_y),
                            ImVec2(box.Min.x + pad + swatch, swatch_y + swatch),
                            faded(line.colour, opacity));
        const std::string_view name = name_of(state, line);
        const ImU32 text = with_alpha(line.dimmed ? ImGuiCol_TextDisabled : ImGuiCol_Text, opacity);
        draw->AddText(ImVec2(text_x, y), text, name.data(), name.data() + name.size());
        y += font + pad;
    }
    if (fold.hidden == 0) return;
    // The loop has left `y` one row below the last shown entry, which is where the fold row goes.
    draw->AddText(ImVec2(text_x, y), with_alpha(ImGuiCol_Text, opacity), more);
    // Reaches half a gap above the text and down to the box's bottom edge, so the pointer need not
    // hit the letters.
    const ImRect row(ImVec2(box.Min.x, y - pad * 0.5f), box.Max);
    if (hovered && row.Contains(mouse)) list_entries_in_tooltip(state, swatch);
}

}  // namespace widgets
