// Axis sizes, the data area's place, and the drawing of the axes.
#include "plot_layout.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace widgets {
namespace {

// Splits a plot's frame into the data area and the axes round it, then draws grid and labels into
// those rectangles. make_layout goes in a fixed order: the x axis heights give the data area's top
// and bottom, that height decides the y ticks, the widest tick label gives each y axis its width,
// and the widths give the left and right edges. draw_axes computes the ticks again over the same
// edges, so given the same bounds it draws the labels that were measured. Sizes come from the
// current ImGui font, so a frame must be under way.
double text_width(std::string_view text) {
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

// Labels are confined to the axis's own length, while x_ticks lets them reach past the data area.
// Offsets count upwards from `bottom`, so callers subtract them from the bottom edge.
std::vector<PlotTick> y_ticks(double y0, double y1, float top, float bottom) {
    TickLayout layout;
    layout.length = bottom - top;
    layout.label_min = 0.0;
    layout.label_max = layout.length;
    layout.horizontal = false;
    layout.text_height = ImGui::GetFontSize();
    layout.gap = ImGui::GetFontSize() * 0.5;
    return compute_ticks(y0, y1, layout, text_width);
}

// Room for the widest tick label of a y axis over [top, bottom] with a pad on either side.
float y_axis_width(double y0, double y1, float top, float bottom, float least, float pad) {
    // Without any ticks this stays 0 and the axis falls back to its two pads, or to `least` if
    // that is wider.
    double widest = 0.0;
    for (const PlotTick& tick : y_ticks(y0, y1, top, bottom)) {
        widest = std::max(widest, text_width(tick.label));
    }
    return std::max(least, static_cast<float>(widest) + 2.0f * pad);
}

}  // namespace

AxisMetrics axis_metrics() {
    AxisMetrics m;
    m.font = ImGui::GetFontSize();
    // Whole pixels, at least 2: a 13 pixel font gives floor(3.9) = 3, and so an x axis 13 + 2 * 3
    // = 19 high.
    m.pad = std::max(2.0f, std::floor(m.font * 0.3f));
    m.axis_height = m.font + 2.0f * m.pad;
    return m;
}

DataColumns data_columns(float min_x, float max_x, float left_width, float right_width) {
    DataColumns c;
    // The right edge ends up at least 1 past the left one, so mapping to the screen has a width to
    // scale by. In a frame from 0 to 100 with sides of 60 and 50, left is 60 and right is max(61,
    // 50) = 61.
    c.left = std::min(min_x + left_width, max_x - 8.0f);
    c.right = std::max(c.left + 1.0f, max_x - right_width);
    return c;
}

float right_side_width(bool has_y2, float own_y2_width, float least_y2_width, float pad) {
    // Keeping the group's width even without a right axis lets the data areas of members with
    // equal frames end at the same x.
    if (has_y2) return std::max(own_y2_width, least_y2_width);
    return least_y2_width > 0.0f ? least_y2_width : pad;
}

PlotRegion Layout::region_at(ImVec2 p) const {
    // The frame's corners fall to None, since each axis rectangle spans just the data area's
    // columns or rows. The has_* flags must be asked too, because make_layout fills the rectangles
    // of absent axes as well.
    if (data.Contains(p)) return PlotRegion::Data;
    if ((has_top && x_axis_top.Contains(p)) || (has_bottom && x_axis_bottom.Contains(p))) {
        return PlotRegion::XAxis;
    }
    if (y_axis.Contains(p)) return PlotRegion::YAxis;
    if (has_y2 && y2_axis.Contains(p)) return PlotRegion::Y2Axis;
    return PlotRegion::None;
}

Layout make_layout(const PlotSetup& setup, const PlotBounds& bounds, const PlotYRange& y2,
                   ImVec2 pos, float width, AxisWidths least) {
    const AxisMetrics m = axis_metrics();
    // Reserves 8 pixels for the data area after both sides, so its bottom stays below its top
    // however small a height is asked for. With 19 pixel axes above and below, the frame is at
    // least 46 high.
    const float least_height = (setup.x_axis_top ? m.axis_height : m.pad) +
                               (setup.x_axis_bottom ? m.axis_height : m.pad) + 8.0f;
    const float height = std::max(setup.height, least_height);

    Layout l;
    l.has_top = setup.x_axis_top;
    l.has_bottom = setup.x_axis_bottom;
    l.has_y2 = setup.y2_axis;
    l.frame = ImRect(pos, ImVec2(pos.x + width, pos.y + height));
    const float top = l.frame.Min.y + (l.has_top ? m.axis_height : m.pad);
    const float bottom = l.frame.Max.y - (l.has_bottom ? m.axis_height : m.pad);
    // Each y axis is as wide as its widest label needs, never narrower than asked.
    l.own_axis_width =
        y_axis_width(bounds.y0, bounds.y1, top, bottom, setup.y_axis_min_width, m.pad);
    if (l.has_y2) {
        l.own_axis2_width = y_axis_width(y2.y0, y2.y1, top, bottom, setup.y_axis_min_width, m.pad);
    }
    // `least` enters only here and not in own_axis_width, so a group that gathers its widths from
    // own_axis_width can shrink again once the labels get shorter.
    const float left_width = std::max(l.own_axis_width, least.left);
    const float right_width = right_side_width(l.has_y2, l.own_axis2_width, least.right, m.pad);
    const DataColumns c = data_columns(l.frame.Min.x, l.frame.Max.x, left_width, right_width);
    l.data = ImRect(ImVec2(c.left, top), ImVec2(c.right, bottom));
    l.x_axis_top = ImRect(ImVec2(c.left, l.frame.Min.y), ImVec2(c.right, top));
    l.x_axis_bottom = ImRect(ImVec2(c.left, bottom), ImVec2(c.right, l.frame.Max.y));
    l.y_axis = ImRect(ImVec2(l.frame.Min.x, top), ImVec2(c.left, bottom));
    l.y2_axis = ImRect(ImVec2(c.right, top), ImVec2(l.frame.Max.x, bottom));
    return l;
}

std::vector<PlotTick> x_ticks(double x0, double x1, float frame_min_x, float frame_max_x,
                              float data_min_x, float data_max_x) {
    TickLayout axis;
    axis.length = data_max_x - data_min_x;
    // Label limits are relative to the data area's left edge, so the lower one is negative: a
    // frame from 0 to 400 around data from 50 to 390 gives -50 and 350 for a length of 340.
    axis.label_min = frame_min_x - data_min_x;
    axis.label_max = frame_max_x - data_min_x;
    axis.horizontal = true;
    axis.text_height = ImGui::GetFontSize();
    axis.gap = ImGui::GetFontSize();
    return compute_ticks(x0, x1, axis, text_width);
}

float tick_line_x(const PlotTick& tick, float data_min_x) {
    // Rounding comes before the half is added, so each line has the same fraction whatever its
    // offset: 50 + 10.3 becomes 60.5.
    return std::round(data_min_x + static_cast<float>(tick.offset)) + 0.5f;
}

void draw_axes(ImDrawList* draw, const Layout& layout, const PlotBounds& b, const PlotYRange& y2) {
    const ImU32 grid = with_alpha(ImGuiCol_Text, 0.12f);
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    const AxisMetrics m = axis_metrics();
    const ImRect& data = layout.data;

    for (const PlotTick& tick :
         x_ticks(b.x0, b.x1, layout.frame.Min.x, layout.frame.Max.x, data.Min.x, data.Max.x)) {
        const float x = tick_line_x(tick, data.Min.x);
        draw->AddLine(ImVec2(x, data.Min.y), ImVec2(x, data.Max.y), grid);
        const float label_x = data.Min.x + static_cast<float>(tick.label_lo);
        const char* label = tick.label.c_str();
        if (layout.has_top) {
            // AddText takes the top left corner; as the axis is font + 2 pad high, this leaves one
            // pad above the label and one below.
            draw->AddText(ImVec2(label_x, data.Min.y - m.pad - m.font), text, label);
        }
        if (layout.has_bottom) draw->AddText(ImVec2(label_x, data.Max.y + m.pad), text, label);
    }
    for (const PlotTick& tick : y_ticks(b.y0, b.y1, data.Min.y, data.Max.y)) {
        // Screen y grows downwards while offsets grow upwards, hence the subtraction. For the same
        // reason label_hi, the label's far end, is its top on screen.
        const float y = std::round(data.Max.y - static_cast<float>(tick.offset)) + 0.5f;
        draw->AddLine(ImVec2(data.Min.x, y), ImVec2(data.Max.x, y), grid);
        const float width = static_cast<float>(text_width(tick.label));
        const float label_y = data.Max.y - static_cast<float>(tick.label_hi);
        // Right-aligned: the label ends one pad left of the data area, which is why its width is
        // measured again.
        draw->AddText(ImVec2(data.Min.x - m.pad - width, label_y), text, tick.label.c_str());
    }
    if (!layout.has_y2) return;
    const ImU32 mark = with_alpha(ImGuiCol_Text, 0.5f);
    for (const PlotTick& tick : y_ticks(y2.y0, y2.y1, data.Min.y, data.Max.y)) {
        const float y = std::round(data.Max.y - static_cast<float>(tick.offset)) + 0.5f;
        draw->AddLine(ImVec2(data.Max.x - 2.0f * m.pad, y), ImVec2(data.Max.x, y), mark);
        const float label_y = data.Max.y - static_cast<float>(tick.label_hi);
        draw->AddText(ImVec2(data.Max.x + m.pad, label_y), text, tick.label.c_str());
    }
}

ImU32 with_alpha(ImGuiCol colour, float alpha) {
    // Multiplies the style colour's own alpha; GetColorU32 then applies the global style alpha on
    // top, so an opaque text colour at 0.12 comes out at 0.06 under a style alpha of 0.5.
    ImVec4 c = ImGui::GetStyleColorVec4(colour);
    c.w *= alpha;
    return ImGui::GetColorU32(c);
}

}  // namespace widgets
