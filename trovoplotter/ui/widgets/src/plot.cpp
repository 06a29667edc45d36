// The plot widget: layout, gestures, fitting, linking, and drawing of axes, grid, lines, cursor and
// legend.
#include <widgets/plot.hpp>
#include <widgets/plot_ticks.hpp>

#include "legend_placement.hpp"
#include "plot_lines.hpp"
#include "plot_state.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace widgets {

// One plot call's view of the shared scratch buffers, reached by the content callback.
struct PlotFrame {
    PlotContextState& state;
    PlotBounds bounds;
    float width = 0.0f;

    PlotContent content() { return PlotContent(*this); }
    void clear_lines() {
        state.points.clear();
        state.names.clear();
        state.lines.clear();
    }
    void add_line(std::string_view name, ImU32 colour, std::size_t first) {
        LineRecord record;
        record.name_begin = state.names.size();
        record.name_size = name.size();
        record.colour = colour;
        record.first = first;
        record.count = state.points.size() - first;
        state.names.append(name);
        state.lines.push_back(record);
    }
};

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// A range the widget can show: finite, increasing, and not so narrow that neighbouring screen
// points would map to the same double.
bool usable_range(double lo, double hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return false;
    const double span = hi - lo;
    return std::isfinite(span) && span >= std::max(std::fabs(lo), std::fabs(hi)) * 1e-12 &&
           span >= std::numeric_limits<double>::min() * 1e6;
}

bool usable(const PlotBounds& b) { return usable_range(b.x0, b.x1) && usable_range(b.y0, b.y1); }

// A range around [lo, hi] that is usable even when the extents coincide.
void widen(double& lo, double& hi, double margin_fraction) {
    if (hi > lo) {
        const double margin = (hi - lo) * margin_fraction;
        if (std::isfinite(lo - margin) && std::isfinite(hi + margin)) {
            lo -= margin;
            hi += margin;
        }
    }
    if (!usable_range(lo, hi)) {
        const double half = std::max(std::fabs(lo) * 0.05, 0.5);
        lo -= half;
        hi += half;
    }
}

// The range that zooming by `factor` around `centre` gives.
void zoom_range(double& lo, double& hi, double centre, double factor) {
    const double new_lo = centre - (centre - lo) * factor;
    const double new_hi = centre + (hi - centre) * factor;
    if (usable_range(new_lo, new_hi)) {
        lo = new_lo;
        hi = new_hi;
    }
}

void shift_range(double& lo, double& hi, double by) {
    if (usable_range(lo + by, hi + by)) {
        lo += by;
        hi += by;
    }
}

struct Layout {
    ImRect frame;
    ImRect data;
    ImRect x_axis_top, x_axis_bottom, y_axis;
    bool has_top = false, has_bottom = false;
    float own_axis_width = 0.0f;  // what its labels need, whatever the link group asks

    PlotRegion region_at(ImVec2 p) const {
        if (data.Contains(p)) return PlotRegion::Data;
        if ((has_top && x_axis_top.Contains(p)) || (has_bottom && x_axis_bottom.Contains(p))) return PlotRegion::XAxis;
        if (y_axis.Contains(p)) return PlotRegion::YAxis;
        return PlotRegion::None;
    }
};

double text_width(std::string_view text) {
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

std::vector<PlotTick> y_ticks(const PlotBounds& bounds, const ImRect& data) {
    TickLayout layout;
    layout.length = data.GetHeight();
    layout.label_min = 0.0;
    layout.label_max = layout.length;
    layout.horizontal = false;
    layout.text_height = ImGui::GetFontSize();
    layout.gap = ImGui::GetFontSize() * 0.5;
    return compute_ticks(bounds.y0, bounds.y1, layout, text_width);
}

std::vector<PlotTick> x_ticks(const PlotBounds& bounds, const Layout& layout) {
    TickLayout axis;
    axis.length = layout.data.GetWidth();
    axis.label_min = layout.frame.Min.x - layout.data.Min.x;
    axis.label_max = layout.frame.Max.x - layout.data.Min.x;
    axis.horizontal = true;
    axis.text_height = ImGui::GetFontSize();
    axis.gap = ImGui::GetFontSize();
    return compute_ticks(bounds.x0, bounds.x1, axis, text_width);
}

// `least_axis_width`: the y axis is at least this wide (the widest axis of the plot's link group).
Layout make_layout(const PlotSetup& setup, const PlotBounds& bounds, ImVec2 pos, float width,
                   float least_axis_width) {
    const float font = ImGui::GetFontSize();
    const float pad = std::max(2.0f, std::floor(font * 0.3f));
    const float axis_height = font + 2.0f * pad;
    const float least_height = (setup.x_axis_top ? axis_height : pad) + (setup.x_axis_bottom ? axis_height : pad) + 8.0f;
    const float height = std::max(setup.height, least_height);

    Layout l;
    l.has_top = setup.x_axis_top;
    l.has_bottom = setup.x_axis_bottom;
    l.frame = ImRect(pos, ImVec2(pos.x + width, pos.y + height));
    const float top = l.frame.Min.y + (l.has_top ? axis_height : pad);
    const float bottom = l.frame.Max.y - (l.has_bottom ? axis_height : pad);
    // The y axis is as wide as its widest label needs, never narrower than asked.
    ImRect probe(ImVec2(0.0f, top), ImVec2(1.0f, bottom));
    double widest = 0.0;
    for (const PlotTick& tick : y_ticks(bounds, probe)) widest = std::max(widest, text_width(tick.label));
    l.own_axis_width = std::max(setup.y_axis_min_width, static_cast<float>(widest) + 2.0f * pad);
    const float axis_width = std::max(l.own_axis_width, least_axis_width);
    const float left = std::min(l.frame.Min.x + axis_width, l.frame.Max.x - 8.0f);
    const float right = std::max(left + 1.0f, l.frame.Max.x - pad);
    l.data = ImRect(ImVec2(left, top), ImVec2(right, bottom));
    l.x_axis_top = ImRect(ImVec2(left, l.frame.Min.y), ImVec2(right, top));
    l.x_axis_bottom = ImRect(ImVec2(left, bottom), ImVec2(right, l.frame.Max.y));
    l.y_axis = ImRect(ImVec2(l.frame.Min.x, top), ImVec2(left, bottom));
    return l;
}

// x extents of the lines' points and the hints; y extents of the points with x inside [x0, x1].
struct Extents {
    double lo = infinity;
    double hi = -infinity;
    void add(double v) {
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    bool any() const { return lo <= hi; }
};

Extents x_extents(const PlotContextState& state, std::span<const double> hints) {
    Extents e;
    for (const PlotPoint& p : state.points)
        if (std::isfinite(p.y)) e.add(p.x);
    for (double h : hints) e.add(h);
    return e;
}

Extents y_extents(const PlotContextState& state, double x0, double x1) {
    Extents e;
    for (const PlotPoint& p : state.points)
        if (p.x >= x0 && p.x <= x1) e.add(p.y);
    return e;
}

// Applies the gestures of this frame to the plot's state, in the transform of the frame before.
// True when a right click (pressed and released without moving) ended over the data area.
bool handle_gestures(const Layout& layout, PlotState& state, bool hovered, bool held, bool pressed) {
    ImGuiIO& io = ImGui::GetIO();
    PlotBounds& b = state.bounds;
    const PlotTransform transform(b, layout.data.Min, layout.data.Max);
    const PlotRegion under_pointer = hovered ? layout.region_at(io.MousePos) : PlotRegion::None;

    if (pressed) {
        state.drag_button = GImGui->ActiveIdMouseButton;
        state.drag_region = layout.region_at(io.MouseClickedPos[std::max(state.drag_button, 0)]);
    }
    if (held && state.drag_button == ImGuiMouseButton_Left) {
        const bool pan_y = state.drag_region == PlotRegion::YAxis;
        if (!pan_y && io.MouseDelta.x != 0.0f) shift_range(b.x0, b.x1, -io.MouseDelta.x / transform.scale_x);
        if (pan_y && io.MouseDelta.y != 0.0f) {
            shift_range(b.y0, b.y1, io.MouseDelta.y / transform.scale_y);
            state.y_follows = false;
        }
    }
    bool right_click = false;
    if (!held && state.drag_button == ImGuiMouseButton_Right) {
        // The box is taken in each direction where it is at least a few points long.
        const ImVec2 from = io.MouseClickedPos[ImGuiMouseButton_Right];
        const ImVec2 to = io.MousePos;
        const float least = 4.0f;
        if (state.drag_region == PlotRegion::Data) {
            if (std::fabs(to.x - from.x) >= least) {
                const double a = transform.plot_x(std::clamp(std::min(from.x, to.x), layout.data.Min.x, layout.data.Max.x));
                const double c = transform.plot_x(std::clamp(std::max(from.x, to.x), layout.data.Min.x, layout.data.Max.x));
                if (usable_range(a, c)) {
                    b.x0 = a;
                    b.x1 = c;
                }
            }
            if (std::fabs(to.y - from.y) >= least) {
                const double a = transform.plot_y(std::clamp(std::max(from.y, to.y), layout.data.Min.y, layout.data.Max.y));
                const double c = transform.plot_y(std::clamp(std::min(from.y, to.y), layout.data.Min.y, layout.data.Max.y));
                if (usable_range(a, c)) {
                    b.y0 = a;
                    b.y1 = c;
                    state.y_follows = false;
                }
            }
            right_click = std::fabs(to.x - from.x) < least && std::fabs(to.y - from.y) < least &&
                          layout.data.Contains(to);
        }
    }
    if (!held) state.drag_button = -1;

    if (hovered && io.MouseDoubleClicked[ImGuiMouseButton_Left]) {
        state.fit_x = under_pointer == PlotRegion::Data || under_pointer == PlotRegion::XAxis;
        state.fit_y = under_pointer == PlotRegion::Data || under_pointer == PlotRegion::YAxis;
        if (state.fit_y) state.y_follows = true;
    }
    if (hovered && io.MouseWheel != 0.0f && under_pointer != PlotRegion::None) {
        const double factor = std::pow(0.8, static_cast<double>(io.MouseWheel));
        if (under_pointer == PlotRegion::YAxis) {
            zoom_range(b.y0, b.y1, transform.plot_y(io.MousePos.y), factor);
            state.y_follows = false;
        } else {
            zoom_range(b.x0, b.x1, transform.plot_x(io.MousePos.x), factor);
        }
    }
    return right_click;
}

ImU32 with_alpha(ImGuiCol colour, float alpha) {
    ImVec4 c = ImGui::GetStyleColorVec4(colour);
    c.w *= alpha;
    return ImGui::GetColorU32(c);
}

void draw_axes(ImDrawList* draw, const Layout& layout, const PlotBounds& b) {
    const ImU32 grid = with_alpha(ImGuiCol_Text, 0.12f);
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    const float font = ImGui::GetFontSize();
    const float pad = std::max(2.0f, std::floor(font * 0.3f));

    for (const PlotTick& tick : x_ticks(b, layout)) {
        const float x = std::round(layout.data.Min.x + static_cast<float>(tick.offset)) + 0.5f;
        draw->AddLine(ImVec2(x, layout.data.Min.y), ImVec2(x, layout.data.Max.y), grid);
        const float label_x = layout.data.Min.x + static_cast<float>(tick.label_lo);
        if (layout.has_top) draw->AddText(ImVec2(label_x, layout.data.Min.y - pad - font), text, tick.label.c_str());
        if (layout.has_bottom) draw->AddText(ImVec2(label_x, layout.data.Max.y + pad), text, tick.label.c_str());
    }
    for (const PlotTick& tick : y_ticks(b, layout.data)) {
        const float y = std::round(layout.data.Max.y - static_cast<float>(tick.offset)) + 0.5f;
        draw->AddLine(ImVec2(layout.data.Min.x, y), ImVec2(layout.data.Max.x, y), grid);
        const float width = static_cast<float>(text_width(tick.label));
        const float label_y = layout.data.Max.y - static_cast<float>(tick.label_hi);
        draw->AddText(ImVec2(layout.data.Min.x - pad - width, label_y), text, tick.label.c_str());
    }
}

// Each marker's line, with its label in a box of the line's colour at the bottom of the data area.
void draw_markers(ImDrawList* draw, std::span<const PlotMarker> markers, const PlotTransform& transform,
                  const ImRect& data) {
    const float font = ImGui::GetFontSize();
    const float pad = std::max(2.0f, std::floor(font * 0.2f));
    for (const PlotMarker& marker : markers) {
        const double sx = transform.screen_x(marker.x);
        if (!(sx >= data.Min.x && sx <= data.Max.x)) continue;
        const float x = std::round(static_cast<float>(sx)) + 0.5f;
        draw->AddLine(ImVec2(x, data.Min.y), ImVec2(x, data.Max.y), marker.colour);
        if (marker.label.empty()) continue;
        const char* text = marker.label.data();
        const ImVec2 size = ImGui::CalcTextSize(text, text + marker.label.size());
        const ImVec2 box_min(x + 1.0f, data.Max.y - size.y - 2.0f * pad);
        draw->AddRectFilled(box_min, ImVec2(box_min.x + size.x + 2.0f * pad, data.Max.y), marker.colour);
        draw->AddText(ImVec2(box_min.x + pad, box_min.y + pad), IM_COL32(0, 0, 0, 255), text, text + marker.label.size());
    }
}

// The legend, in the corner the lines cross least, see-through, and faint while the pointer is on
// it, so it never hides the data for good.
void draw_legend(ImDrawList* draw, const PlotContextState& state, const ImRect& data, const PlotTransform& transform,
                 ImGuiID plot_id) {
    const float font = ImGui::GetFontSize();
    const float pad = std::max(2.0f, std::floor(font * 0.3f));
    const float swatch = std::floor(font * 0.7f);
    float widest = 0.0f;
    int entries = 0;
    for (const LineRecord& line : state.lines) {
        if (line.name_size == 0) continue;
        const char* name = state.names.data() + line.name_begin;
        widest = std::max(widest, ImGui::CalcTextSize(name, name + line.name_size).x);
        ++entries;
    }
    if (entries == 0) return;
    const auto rows = static_cast<float>(entries);
    const ImVec2 size(pad * 3.0f + swatch + widest, pad * 2.0f + rows * font + (rows - 1.0f) * pad);
    std::optional<LegendCorner>& corner = remembered_legend_corner(plot_id);
    corner = choose_legend_corner(legend_corner_crossings(state, transform, size, data, pad * 2.0f), corner);
    const ImRect box = legend_box(*corner, size, data, pad * 2.0f);
    const ImVec2 origin = box.Min;
    const float opacity = box.Contains(ImGui::GetIO().MousePos) ? 0.25f : 1.0f;
    draw->AddRectFilled(box.Min, box.Max, with_alpha(ImGuiCol_PopupBg, 0.6f * opacity));
    draw->AddRect(box.Min, box.Max, with_alpha(ImGuiCol_Border, opacity));
    float y = origin.y + pad;
    const ImU32 text = with_alpha(ImGuiCol_Text, opacity);
    for (const LineRecord& line : state.lines) {
        if (line.name_size == 0) continue;
        const char* name = state.names.data() + line.name_begin;
        const float swatch_y = y + (font - swatch) / 2.0f;
        ImVec4 line_colour = ImGui::ColorConvertU32ToFloat4(line.colour);
        line_colour.w *= opacity;
        draw->AddRectFilled(ImVec2(origin.x + pad, swatch_y), ImVec2(origin.x + pad + swatch, swatch_y + swatch),
                            ImGui::ColorConvertFloat4ToU32(line_colour));
        draw->AddText(ImVec2(origin.x + pad * 2.0f + swatch, y), text, name, name + line.name_size);
        y += font + pad;
    }
}

}  // namespace

PlotBounds PlotContent::bounds() const { return frame_.bounds; }
float PlotContent::width() const { return frame_.width; }

void PlotContent::set_bounds(const PlotBounds& bounds) {
    if (usable(bounds)) frame_.bounds = bounds;
}

void PlotContent::line(std::string_view name, ImU32 colour, std::span<const PlotPoint> points) {
    const std::size_t first = frame_.state.points.size();
    frame_.state.points.insert(frame_.state.points.end(), points.begin(), points.end());
    frame_.add_line(name, colour, first);
}

void PlotContent::line(std::string_view name, ImU32 colour, std::span<const double> xs, std::span<const double> ys) {
    line(name, colour, xs.data(), ys.data(), std::min(xs.size(), ys.size()), sizeof(double));
}

void PlotContent::line(std::string_view name, ImU32 colour, const double* xs, const double* ys, std::size_t count,
                       std::size_t stride) {
    auto& points = frame_.state.points;
    const std::size_t first = points.size();
    points.resize(first + count);
    const auto* x = reinterpret_cast<const unsigned char*>(xs);
    const auto* y = reinterpret_cast<const unsigned char*>(ys);
    for (std::size_t i = 0; i < count; ++i, x += stride, y += stride) {
        points[first + i] = PlotPoint{*reinterpret_cast<const double*>(x), *reinterpret_cast<const double*>(y)};
    }
    frame_.add_line(name, colour, first);
}

PlotResult plot(const PlotSetup& setup, PlotContentFn content, void* context) {
    PlotContextState& cs = plot_context_state();
    PlotState& state = cs.plots[setup.id];
    PlotResult result;
    result.bounds = state.bounds;

    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return result;

    const float width = std::max(ImGui::GetContentRegionAvail().x, 16.0f);
    LinkState* link = setup.link_group != 0 ? &link_state(cs, setup.link_group) : nullptr;
    if (link != nullptr && link->has_range) {
        state.bounds.x0 = link->x0;
        state.bounds.x1 = link->x1;
    }
    result.bounds = state.bounds;
    // Linked plots share their time axis, so their data areas start at the same x: every member's
    // y axis is as wide as the widest of the group on the frame before.
    const float least_axis_width = link != nullptr ? link->axis_width_previous : 0.0f;
    Layout layout = make_layout(setup, state.bounds, window->DC.CursorPos, width, least_axis_width);
    ImGui::ItemSize(layout.frame);
    if (!ImGui::ItemAdd(layout.frame, setup.id)) return result;  // scrolled out of view

    if (!state.initialised) {
        state.initialised = true;
        state.fit_x = link == nullptr || !link->has_range;
        state.fit_y = true;
        state.content_key = setup.content_key;
    }
    if (state.content_key != setup.content_key) {
        state.content_key = setup.content_key;
        state.fit_y = true;
        state.y_follows = true;
    }

    bool hovered = false, held = false;
    const bool pressed = ImGui::ButtonBehavior(layout.frame, setup.id, &hovered, &held,
                                               ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                                                   ImGuiButtonFlags_PressedOnClick);
    // ImGui 1.86 lets go of an active id that nothing keeps alive (ButtonBehavior does not), so a
    // drag would end in the still frames the window draws between the press and the first move.
    if (held) ImGui::KeepAliveID(setup.id);
    if (hovered) ImGui::SetItemUsingMouseWheel();
    result.right_clicked = handle_gestures(layout, state, hovered, held, pressed);

    PlotFrame frame{cs, state.bounds, layout.data.GetWidth()};
    PlotContent plot_content = frame.content();
    frame.clear_lines();
    content(context, plot_content);
    state.bounds = frame.bounds;
    if (state.fit_x) {
        const Extents x = x_extents(cs, setup.fit_x_hints);
        if (x.any()) {
            double lo = x.lo, hi = x.hi;
            widen(lo, hi, 0.0);
            if (lo != state.bounds.x0 || hi != state.bounds.x1) {
                // The lines were made for the old range; ask again for the fitted one.
                frame.bounds.x0 = lo;
                frame.bounds.x1 = hi;
                frame.clear_lines();
                content(context, plot_content);
                state.bounds = frame.bounds;
            }
        }
    }
    if (state.fit_y || (setup.y_follows_data && state.y_follows)) {
        Extents y = y_extents(cs, state.bounds.x0, state.bounds.x1);
        if (y.any()) {
            double lo = y.lo, hi = y.hi;
            widen(lo, hi, 0.05);
            if (usable_range(lo, hi)) {
                state.bounds.y0 = lo;
                state.bounds.y1 = hi;
            }
        }
    }
    state.fit_x = state.fit_y = false;
    if (link != nullptr) {
        link->x0 = state.bounds.x0;
        link->x1 = state.bounds.x1;
        link->has_range = true;
    }

    // Draw in the final ranges; the y axis labels for them may need another width.
    layout = make_layout(setup, state.bounds, layout.frame.Min, width, least_axis_width);
    if (link != nullptr) link->axis_width = std::max(link->axis_width, layout.own_axis_width);
    const ImGuiIO& io = ImGui::GetIO();
    const PlotTransform transform(state.bounds, layout.data.Min, layout.data.Max);
    result.bounds = state.bounds;
    result.data_min = layout.data.Min;
    result.data_max = layout.data.Max;
    if ((hovered || held) && layout.data.Contains(io.MousePos)) {
        result.pointer = PlotPoint{transform.plot_x(io.MousePos.x), transform.plot_y(io.MousePos.y)};
        if (link != nullptr) link->cursor = result.pointer->x;
    }

    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(layout.frame.Min, layout.frame.Max, true);
    draw->AddRectFilled(layout.data.Min, layout.data.Max, with_alpha(ImGuiCol_FrameBg, 0.5f));
    draw_axes(draw, layout, state.bounds);

    draw->PushClipRect(layout.data.Min, layout.data.Max, true);
    const float line_width = setup.line_width;
    const ClipRect clip{layout.data.Min.x - line_width, layout.data.Min.y - line_width,
                        layout.data.Max.x + line_width, layout.data.Max.y + line_width};
    for (const LineRecord& line : cs.lines) {
        draw_plot_line(draw, std::span<const PlotPoint>(cs.points.data() + line.first, line.count), transform, clip,
                       line.colour, line_width, cs.run);
    }

    std::optional<double> cursor = result.pointer ? std::optional<double>(result.pointer->x) : std::nullopt;
    if (!cursor && link != nullptr) cursor = link->cursor ? link->cursor : link->cursor_previous;
    if (cursor) {
        const double sx = transform.screen_x(*cursor);
        if (sx >= layout.data.Min.x && sx <= layout.data.Max.x) {
            const float x = std::round(static_cast<float>(sx)) + 0.5f;
            draw->AddLine(ImVec2(x, layout.data.Min.y), ImVec2(x, layout.data.Max.y), with_alpha(ImGuiCol_Text, 0.5f));
        }
    }
    draw_markers(draw, setup.markers, transform, layout.data);
    if (held && state.drag_button == ImGuiMouseButton_Right && state.drag_region == PlotRegion::Data) {
        const ImVec2 from = io.MouseClickedPos[ImGuiMouseButton_Right];
        const ImVec2 a(std::min(from.x, io.MousePos.x), std::min(from.y, io.MousePos.y));
        const ImVec2 b(std::max(from.x, io.MousePos.x), std::max(from.y, io.MousePos.y));
        draw->AddRectFilled(a, b, with_alpha(ImGuiCol_TextSelectedBg, 0.5f));
        draw->AddRect(a, b, with_alpha(ImGuiCol_Text, 0.6f));
    }
    if (setup.legend) draw_legend(draw, cs, layout.data, transform, setup.id);
    draw->PopClipRect();

    draw->AddRect(layout.data.Min, layout.data.Max, ImGui::GetColorU32(ImGuiCol_Border));
    draw->PopClipRect();
    return result;
}

}  // namespace widgets
