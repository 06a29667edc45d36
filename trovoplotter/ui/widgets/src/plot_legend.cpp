// Legend rows and the choice of their corner.
#include "plot_legend.hpp"

#include "legend_placement.hpp"
#include "plot_layout.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace widgets {
namespace {

std::string_view name_of(const PlotContextState& state, const LineRecord& line) {
    return std::string_view(state.names).substr(line.name_begin, line.name_size);
}

float text_width(std::string_view text) {
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

ImU32 faded(ImU32 colour, float opacity) {
    ImVec4 c = ImGui::ColorConvertU32ToFloat4(colour);
    c.w *= opacity;
    return ImGui::ColorConvertFloat4ToU32(c);
}

}  // namespace

void draw_legend(ImDrawList* draw, const PlotContextState& state, const ImRect& data,
                 const PlotTransform& left, const PlotTransform& right, ImGuiID plot_id) {
    const AxisMetrics m = axis_metrics();
    const float font = m.font;
    const float pad = m.pad;
    const float margin = pad * 2.0f;
    const float swatch = std::floor(font * 0.7f);
    float widest = 0.0f;
    std::size_t rows = 0;
    for (const LineRecord& line : state.lines) {
        if (line.name_size == 0) continue;
        widest = std::max(widest, text_width(name_of(state, line)));
        ++rows;
    }
    if (rows == 0) return;
    const auto row_count = static_cast<float>(rows);
    const ImVec2 size(pad * 3.0f + swatch + widest,
                      pad * 2.0f + row_count * font + (row_count - 1.0f) * pad);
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
    for (const LineRecord& line : state.lines) {
        if (line.name_size == 0) continue;
        const float swatch_y = y + (font - swatch) / 2.0f;
        draw->AddRectFilled(ImVec2(box.Min.x + pad, swatch_y),
                            ImVec2(box.Min.x + pad + swatch, swatch_y + swatch),
                            faded(line.colour, opacity));
        const std::string_view name = name_of(state, line);
        const ImU32 text = with_alpha(line.dimmed ? ImGuiCol_TextDisabled : ImGuiCol_Text, opacity);
        draw->AddText(ImVec2(text_x, y), text, name.data(), name.data() + name.size());
        y += font + pad;
    }
}

}  // namespace widgets
