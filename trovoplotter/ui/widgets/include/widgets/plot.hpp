// A 2-D line plot drawn with ImGui's draw lists: an immediate-mode call that keeps each plot's x
// and y ranges between frames under its ImGui id.
//
// Behaviour, per plot:
// - Fills the available width at a fixed height. The data area has a y axis on its left, at least
//   `y_axis_min_width` wide so stacked plots line up, optionally a second y axis on its right with
//   a range of its own (`y2_axis`, as wide at least, its labels right of the data area), and
//   optional x axes above and below. Ticks sit at 1, 2 or 5 times a power of ten, with labels that
//   never overlap, over a light grid (of the left axis and x).
// - Each line is drawn against the y axis its style names (the right one only when the plot has
//   it), straight from point to point or as steps that hold each value until the next point's
//   time, optionally with a marker at every given point. A point without a finite neighbour (a
//   line of one point, or one between two breaks) is a dot of at least 3 points' radius, whole
//   even on the border of the data area.
// - Gestures: left drag pans (over an axis: that axis only); the wheel zooms around the pointer
//   (over an axis: that axis only); right drag zooms to the dragged box (x, and both y axes each in
//   its own scale); a double click fits (over an axis: that axis only). While Shift is held the
//   plot leaves the wheel to its surroundings, neither zooming nor claiming it.
// - Fitting happens on the first frame of an identity, on a double click, and for x on a frame
//   with `fit_x`: x spans the lines' points and the hint values, each y axis spans the points of
//   its own lines that are visible in the fitted x range (for steps: the values held there). A new
//   identity that joins a link group which already has a range takes that x range and fits y only;
//   `fit_x` fits x even then, and the fitted range becomes the group's. With `y_follows_data`, each
//   y axis is fitted like that on every frame until the user moves it (over that axis, or by a box
//   zoom that sets y); a double click that fits it, or a new `content_key`, makes it follow again.
//   A new `content_key` always fits both y axes at once.
// - Plots with the same non-zero `link_group` share their x range (changing it in one moves all),
//   show the pointer's vertical cursor line in every member, and give their y axes the widths of
//   the widest left and the widest right axis of the group, members scrolled out of view
//   included, so that their data areas line up on both sides (a member without a right axis
//   leaves that width blank); members drawn earlier in a frame catch up on the next frame. A time
//   axis strip (time_axis.hpp) can show and move the group's x range too.
// - The legend lists the named lines (dimmed ones in the dimmed text colour) in the corner of the
//   data area they cross least, never taller than the data area: entries that do not fit fold into
//   a last row "+N more", which lists them all in a tooltip while the pointer rests on it.
// - Markers are labelled vertical lines at given x values, drawn over the lines.
// - A right click (released where it was pressed) over the data area is reported, so the caller
//   can open a menu there; a right drag zooms instead.
// - The content callback runs once per frame, and a second time on a frame that fits x, so that the
//   lines it adds for the fitted range are the ones drawn. It may set new bounds; they apply at
//   once.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace widgets {

struct PlotPoint {
    double x = 0.0;
    double y = 0.0;
};

struct PlotBounds {
    double x0 = 0.0;
    double x1 = 1.0;
    double y0 = 0.0;
    double y1 = 1.0;
    bool operator==(const PlotBounds&) const = default;
};

// A range of plot coordinates from lo to hi.
struct PlotRange {
    double lo = 0.0;
    double hi = 1.0;
};

struct PlotMarker {
    double x = 0.0;
    ImU32 colour = 0;
    std::string_view label;  // drawn at the top of the line
};

struct PlotSetup {
    ImGuiID id = 0;                 // identity under which the ranges are remembered; 0 is invalid
    float height = 200.0f;          // in points; the width is all that is available
    bool x_axis_top = false;
    bool x_axis_bottom = true;
    float y_axis_min_width = 48.0f;
    ImGuiID link_group = 0;         // 0: not linked
    std::span<const double> fit_x_hints;
    bool y_follows_data = false;
    std::uint64_t content_key = 0;  // a change fits y at once (e.g. other lines were given)
    std::span<const PlotMarker> markers;
    bool legend = true;
    float line_width = 1.5f;
    bool y2_axis = false;  // a second y axis on the right, for the lines whose style asks for it
    bool fit_x = false;    // fit x on this frame, as on the first
    // Ranges that replace the remembered ones on this frame, as if the user had set them (a y axis
    // set so stops following the data), also for a plot scrolled out of view; x becomes the link
    // group's. Ranges the plot cannot show are ignored.
    std::optional<PlotRange> set_x, set_y, set_y2;
};

struct PlotLineStyle {
    ImU32 colour = 0;
    int y_axis = 0;        // 0: left, 1: right (needs y2_axis; otherwise drawn on the left)
    bool steps = false;    // sample and hold: from each point a horizontal run to the next
                           // point's time, then a vertical step
    bool markers = false;  // a small filled marker at every point (the caller turns this on when
                           // samples lie far apart)
    bool dimmed = false;   // the legend entry is drawn dimmed (e.g. a stale or missing value)
};

struct PlotFrame;

// Handed to the content callback: the current bounds, and where lines are added.
class PlotContent {
public:
    PlotBounds bounds() const;
    // The right y axis's range as y0 and y1, with x0 and x1 those of bounds(). Without the right
    // axis it is the range the plot keeps for it.
    PlotBounds y2_bounds() const;
    // Width of the data area in points.
    float width() const;
    // Takes effect immediately: later calls to bounds() see it, and the plot is drawn with it.
    void set_bounds(const PlotBounds& bounds);

    // A line through the points in the given order. An empty name makes no legend entry; a named
    // line makes one even without points. Points with a non-finite coordinate break the line.
    void line(std::string_view name, ImU32 colour, std::span<const PlotPoint> points);
    void line(std::string_view name, ImU32 colour, std::span<const double> xs, std::span<const double> ys);
    // Points read from `count` records `stride` bytes apart, e.g. the fields of an array of structs.
    void line(std::string_view name, ImU32 colour, const double* xs, const double* ys, std::size_t count,
              std::size_t stride);

    // As above, from the two double fields of any point type.
    template <class P>
    void line(std::string_view name, ImU32 colour, std::span<const P> points, double P::*x, double P::*y) {
        line(name, PlotLineStyle{colour}, points, x, y);
    }

    // The same, drawn as `style` says; the overloads above draw in the default style.
    void line(std::string_view name, const PlotLineStyle& style, std::span<const PlotPoint> points);
    void line(std::string_view name, const PlotLineStyle& style, std::span<const double> xs,
              std::span<const double> ys);
    void line(std::string_view name, const PlotLineStyle& style, const double* xs, const double* ys,
              std::size_t count, std::size_t stride);
    template <class P>
    void line(std::string_view name, const PlotLineStyle& style, std::span<const P> points,
              double P::*x, double P::*y) {
        if (points.empty()) return line(name, style, nullptr, nullptr, 0, sizeof(P));
        line(name, style, &(points.front().*x), &(points.front().*y), points.size(), sizeof(P));
    }

private:
    friend struct PlotFrame;
    explicit PlotContent(PlotFrame& frame) : frame_(frame) {}
    PlotFrame& frame_;
};

struct PlotResult {
    PlotBounds bounds;                  // as drawn
    ImVec2 data_min, data_max;          // the data area on screen
    std::optional<PlotPoint> pointer;   // plot coordinates of the pointer while it is over the data area
    bool right_clicked = false;         // a right click over the data area ended on this frame
    std::optional<PlotBounds> y2;       // with the right axis: its range as y0 and y1, x as bounds
    bool y_set = false;                 // the user set the y range: it no longer follows the data
    bool y2_set = false;                // ... and the right axis' (only with the right axis)
};

using PlotContentFn = void (*)(void* context, PlotContent& content);

PlotResult plot(const PlotSetup& setup, PlotContentFn content, void* context);

template <class F>
PlotResult plot(const PlotSetup& setup, F&& content) {
    using Fn = std::remove_reference_t<F>;
    return plot(
        setup, [](void* context, PlotContent& c) { (*static_cast<Fn*>(context))(c); },
        const_cast<void*>(static_cast<const void*>(&content)));
}

}  // namespace widgets
