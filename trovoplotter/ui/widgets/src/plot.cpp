// The plot widget: one frame of a plot, from its ranges and gestures through the content's lines
// and the fits to the drawing of axes, lines, cursor, markers and legend.
#include <widgets/plot.hpp>

#include "plot_gestures.hpp"
#include "plot_layout.hpp"
#include "plot_legend.hpp"
#include "plot_lines.hpp"
#include "plot_ranges.hpp"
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
    PlotYRange y2;
    float width = 0.0f;
    bool has_y2 = false;

    PlotContent content() { return PlotContent(*this); }
    void clear_lines() {
        state.points.clear();
        state.names.clear();
        state.lines.clear();
    }
    void add_line(std::string_view name, const PlotLineStyle& style, std::size_t first) {
        LineRecord record;
        record.name_begin = state.names.size();
        record.name_size = name.size();
        record.colour = style.colour;
        record.first = first;
        record.count = state.points.size() - first;
        record.y_axis = style.y_axis == 1 && has_y2 ? 1 : 0;
        record.steps = style.steps;
        record.markers = style.markers;
        record.dimmed = style.dimmed;
        state.names.append(name);
        state.lines.push_back(record);
    }
};

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

bool usable(const PlotBounds& b) { return usable_range(b.x0, b.x1) && usable_range(b.y0, b.y1); }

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

bool finite(const PlotPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The values the lines of one y axis show in [x0, x1]: their points there, and for steps also a
// value held into the range from a point before it.
Extents y_extents(const PlotContextState& state, int axis, double x0, double x1) {
    Extents e;
    for (const LineRecord& line : state.lines) {
        if (line.y_axis != axis) continue;
        const std::span<const PlotPoint> points(state.points.data() + line.first, line.count);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const PlotPoint& p = points[i];
            double until = p.x;
            if (line.steps && i + 1 < points.size() && finite(p) && finite(points[i + 1])) {
                until = points[i + 1].x;
            }
            if (std::max(p.x, until) >= x0 && std::min(p.x, until) <= x1) e.add(p.y);
        }
    }
    return e;
}

// Fits [y0, y1] to what the lines of `axis` show in the x range, with a margin; unchanged when
// they show nothing.
void fit_y_range(const PlotContextState& state, int axis, const PlotBounds& x, double& y0,
                 double& y1) {
    const Extents y = y_extents(state, axis, x.x0, x.x1);
    if (!y.any()) return;
    double lo = y.lo, hi = y.hi;
    widen(lo, hi, 0.05);
    if (usable_range(lo, hi)) {
        y0 = lo;
        y1 = hi;
    }
}

// The group's axes are as wide as its widest member's.
void add_axis_widths(LinkState& link, const Layout& layout) {
    link.axis_width = std::max(link.axis_width, layout.own_axis_width);
    link.axis2_width = std::max(link.axis2_width, layout.own_axis2_width);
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

// The lines' traces, clipped to the data area, and then their dots and markers, which may reach
// past it by their radius.
void draw_lines(ImDrawList* draw, PlotContextState& cs, const ImRect& data,
                const PlotTransform& left, const PlotTransform& right, float line_width,
                ImVec2 outer_clip_min, ImVec2 outer_clip_max) {
    const auto points_of = [&cs](const LineRecord& line) {
        return std::span<const PlotPoint>(cs.points.data() + line.first, line.count);
    };
    draw->PushClipRect(data.Min, data.Max, true);
    const ClipRect trace_clip{data.Min.x - line_width, data.Min.y - line_width,
                              data.Max.x + line_width, data.Max.y + line_width};
    for (const LineRecord& line : cs.lines) {
        std::span<const PlotPoint> points = points_of(line);
        if (line.steps) {
            cs.corners.clear();
            append_step_corners(points, cs.corners);
            points = cs.corners;
        }
        draw_plot_line(draw, points, line.y_axis == 1 ? right : left, trace_clip, line.colour,
                       line_width, cs.run);
    }
    draw->PopClipRect();

    // Not clipped to the plot's frame, which leaves only a few points around the data area.
    const float radius = lone_point_radius(line_width);
    ImRect dots(ImVec2(data.Min.x - radius, data.Min.y - radius),
                ImVec2(data.Max.x + radius, data.Max.y + radius));
    dots.ClipWithFull(ImRect(outer_clip_min, outer_clip_max));
    draw->PushClipRect(dots.Min, dots.Max, false);
    const ClipRect data_rect{data.Min.x, data.Min.y, data.Max.x, data.Max.y};
    for (const LineRecord& line : cs.lines) {
        draw_line_points(draw, points_of(line), line.y_axis == 1 ? right : left, data_rect,
                         line.colour, line_width, line.markers);
    }
    draw->PopClipRect();
}

// Ranges given by the caller replace the remembered ones and the fits, as the user's own would.
void take_set_ranges(const PlotSetup& setup, PlotState& state, LinkState* link) {
    if (setup.set_x && usable_range(setup.set_x->lo, setup.set_x->hi)) {
        state.bounds.x0 = setup.set_x->lo;
        state.bounds.x1 = setup.set_x->hi;
        state.fit_x = false;
        if (link != nullptr) {
            link->x0 = state.bounds.x0;
            link->x1 = state.bounds.x1;
            link->has_range = true;
        }
    }
    if (setup.set_y && usable_range(setup.set_y->lo, setup.set_y->hi)) {
        state.bounds.y0 = setup.set_y->lo;
        state.bounds.y1 = setup.set_y->hi;
        state.fit_y = false;
        state.y_follows = false;
    }
    if (setup.set_y2 && usable_range(setup.set_y2->lo, setup.set_y2->hi)) {
        state.y2 = PlotYRange{setup.set_y2->lo, setup.set_y2->hi};
        state.fit_y2 = false;
        state.y2_follows = false;
    }
}

}  // namespace

PlotBounds PlotContent::bounds() const { return frame_.bounds; }
PlotBounds PlotContent::y2_bounds() const { return with_y(frame_.bounds, frame_.y2); }
float PlotContent::width() const { return frame_.width; }

void PlotContent::set_bounds(const PlotBounds& bounds) {
    if (usable(bounds)) frame_.bounds = bounds;
}

void PlotContent::line(std::string_view name, ImU32 colour, std::span<const PlotPoint> points) {
    line(name, PlotLineStyle{colour}, points);
}

void PlotContent::line(std::string_view name, ImU32 colour, std::span<const double> xs, std::span<const double> ys) {
    line(name, PlotLineStyle{colour}, xs, ys);
}

void PlotContent::line(std::string_view name, ImU32 colour, const double* xs, const double* ys, std::size_t count,
                       std::size_t stride) {
    line(name, PlotLineStyle{colour}, xs, ys, count, stride);
}

void PlotContent::line(std::string_view name, const PlotLineStyle& style,
                       std::span<const PlotPoint> points) {
    const std::size_t first = frame_.state.points.size();
    frame_.state.points.insert(frame_.state.points.end(), points.begin(), points.end());
    frame_.add_line(name, style, first);
}

void PlotContent::line(std::string_view name, const PlotLineStyle& style,
                       std::span<const double> xs, std::span<const double> ys) {
    line(name, style, xs.data(), ys.data(), std::min(xs.size(), ys.size()), sizeof(double));
}

void PlotContent::line(std::string_view name, const PlotLineStyle& style, const double* xs,
                       const double* ys, std::size_t count, std::size_t stride) {
    auto& points = frame_.state.points;
    const std::size_t first = points.size();
    points.resize(first + count);
    const auto* x = reinterpret_cast<const unsigned char*>(xs);
    const auto* y = reinterpret_cast<const unsigned char*>(ys);
    for (std::size_t i = 0; i < count; ++i, x += stride, y += stride) {
        points[first + i] = PlotPoint{*reinterpret_cast<const double*>(x), *reinterpret_cast<const double*>(y)};
    }
    frame_.add_line(name, style, first);
}

PlotResult plot(const PlotSetup& setup, PlotContentFn content, void* context) {
    PlotContextState& cs = plot_context_state();
    PlotState& state = cs.plots[setup.id];
    PlotResult result;
    result.bounds = state.bounds;
    if (setup.y2_axis) result.y2 = with_y(state.bounds, state.y2);

    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return result;

    const float width = std::max(ImGui::GetContentRegionAvail().x, 16.0f);
    LinkState* link = setup.link_group != 0 ? &link_state(cs, setup.link_group) : nullptr;
    if (link != nullptr && link->has_range) {
        state.bounds.x0 = link->x0;
        state.bounds.x1 = link->x1;
    }
    result.bounds = state.bounds;
    if (setup.y2_axis) result.y2 = with_y(state.bounds, state.y2);
    // Linked plots share their time axis, so their data areas start and end at the same x: every
    // member's y axes are as wide as the widest of the group on the frame before.
    AxisWidths least;
    if (link != nullptr) least = AxisWidths{link->axis_width_previous, link->axis2_width_previous};
    // Taken up also while scrolled out of view: the fits wait for the first frame it is drawn.
    if (!state.initialised) {
        state.initialised = true;
        state.fit_x = link == nullptr || !link->has_range;
        state.fit_y = state.fit_y2 = true;
        state.content_key = setup.content_key;
        if (link != nullptr) state.link_fits_seen = link->fit_x_requests;
    }
    if (setup.y2_axis && !state.had_y2) state.fit_y2 = true;
    state.had_y2 = setup.y2_axis;
    if (state.content_key != setup.content_key) {
        state.content_key = setup.content_key;
        state.fit_y = state.fit_y2 = true;
        state.y_follows = state.y2_follows = true;
    }
    if (setup.fit_x) state.fit_x = true;
    if (link != nullptr && link->fit_x_requests != state.link_fits_seen) {
        state.link_fits_seen = link->fit_x_requests;
        state.fit_x = true;
    }
    take_set_ranges(setup, state, link);
    result.bounds = state.bounds;
    if (setup.y2_axis) result.y2 = with_y(state.bounds, state.y2);
    result.y_set = !state.y_follows;
    result.y2_set = setup.y2_axis && !state.y2_follows;

    Layout layout = make_layout(setup, state.bounds, state.y2, window->DC.CursorPos, width, least);
    ImGui::ItemSize(layout.frame);
    if (!ImGui::ItemAdd(layout.frame, setup.id)) {
        // Scrolled out of view, it still keeps its axes' room in the group, so that the edges of
        // the others and of a time axis strip stay put while the plots scroll.
        if (link != nullptr) add_axis_widths(*link, layout);
        return result;
    }

    bool hovered = false, held = false;
    const bool pressed = ImGui::ButtonBehavior(layout.frame, setup.id, &hovered, &held,
                                               ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                                                   ImGuiButtonFlags_PressedOnClick);
    // ImGui 1.86 lets go of an active id that nothing keeps alive (ButtonBehavior does not), so a
    // drag would end in the still frames the window draws between the press and the first move.
    if (held) ImGui::KeepAliveID(setup.id);
    const ImGuiIO& io = ImGui::GetIO();
    // Claiming the wheel would keep the window around from scrolling; with Shift it is theirs.
    if (hovered && !io.KeyShift) ImGui::SetItemUsingMouseWheel();
    result.right_clicked = handle_gestures(layout, state, hovered, held, pressed);

    PlotFrame frame{cs, state.bounds, state.y2, layout.data.GetWidth(), setup.y2_axis};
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
    const bool follow = setup.y_follows_data;
    if (state.fit_y || (follow && state.y_follows)) {
        fit_y_range(cs, 0, state.bounds, state.bounds.y0, state.bounds.y1);
    }
    if (setup.y2_axis && (state.fit_y2 || (follow && state.y2_follows))) {
        fit_y_range(cs, 1, state.bounds, state.y2.y0, state.y2.y1);
    }
    state.fit_x = state.fit_y = state.fit_y2 = false;
    if (link != nullptr) {
        link->x0 = state.bounds.x0;
        link->x1 = state.bounds.x1;
        link->has_range = true;
    }

    // Draw in the final ranges; the y axis labels for them may need other widths.
    layout = make_layout(setup, state.bounds, state.y2, layout.frame.Min, width, least);
    if (link != nullptr) add_axis_widths(*link, layout);
    const PlotTransform transform(state.bounds, layout.data.Min, layout.data.Max);
    const PlotTransform transform2(with_y(state.bounds, state.y2), layout.data.Min,
                                   layout.data.Max);
    result.bounds = state.bounds;
    result.data_min = layout.data.Min;
    result.data_max = layout.data.Max;
    result.y_set = !state.y_follows;
    result.y2_set = setup.y2_axis && !state.y2_follows;
    if (setup.y2_axis) result.y2 = with_y(state.bounds, state.y2);
    if ((hovered || held) && layout.data.Contains(io.MousePos)) {
        result.pointer = PlotPoint{transform.plot_x(io.MousePos.x), transform.plot_y(io.MousePos.y)};
        if (link != nullptr) link->cursor = result.pointer->x;
    }

    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 outer_clip_min = draw->GetClipRectMin();
    const ImVec2 outer_clip_max = draw->GetClipRectMax();
    draw->PushClipRect(layout.frame.Min, layout.frame.Max, true);
    draw->AddRectFilled(layout.data.Min, layout.data.Max, with_alpha(ImGuiCol_FrameBg, 0.5f));
    draw_axes(draw, layout, state.bounds, state.y2);
    draw_lines(draw, cs, layout.data, transform, transform2, setup.line_width, outer_clip_min,
               outer_clip_max);

    draw->PushClipRect(layout.data.Min, layout.data.Max, true);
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
    if (setup.legend) {
        draw_legend(draw, cs, layout.data, transform, transform2, setup.id, hovered && !held);
    }
    draw->PopClipRect();

    draw->AddRect(layout.data.Min, layout.data.Max, ImGui::GetColorU32(ImGuiCol_Border));
    draw->PopClipRect();
    return result;
}

}  // namespace widgets
