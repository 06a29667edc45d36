// Clipped line drawing for the plot widget.
#include "plot_lines.hpp"

#include "trace_mesh.hpp"

#include <algorithm>
#include <cmath>

namespace widgets {
namespace {

// Turns plot points into traces and dots on the screen. draw_plot_line maps each point with
// PlotTransform, cuts each segment with clip_segment and gathers the kept pieces in `run`, which
// flush hands to draw_trace and empties wherever the line breaks. Positions stay in double
// precision until they are clipped and only then narrow to ImVec2. append_step_corners prepares
// the points of a sample-and-hold line, and draw_line_points shows the lone points that form no
// segment, judging breaks as draw_plot_line does.
void flush(ImDrawList* draw, std::vector<ImVec2>& run, ImU32 colour, float width) {
    draw_trace(draw, run, colour, width);
    run.clear();
}

}  // namespace

// The origin is the lower left corner, so `bottom` takes data_max.y, the larger screen y. The
// bounds must have a span on both axes, as it is divided by: x from 0 to 10 over screen 100 to 600
// gives a scale of 50 and puts x = 2 at 200.
PlotTransform::PlotTransform(const PlotBounds& bounds, ImVec2 data_min, ImVec2 data_max)
    : x0(bounds.x0), y0(bounds.y0), left(data_min.x), bottom(data_max.y),
      scale_x((static_cast<double>(data_max.x) - data_min.x) / (bounds.x1 - bounds.x0)),
      scale_y((static_cast<double>(data_max.y) - data_min.y) / (bounds.y1 - bounds.y0)) {}

// Liang-Barsky clipping: each boundary narrows [t0, t1]. A level segment from x = 0 to 100 against
// 20 to 60 gets t0 = -20 / -100 = 0.2 and t1 = 60 / 100 = 0.6. When it returns false, t0 and t1
// may hold partial cuts.
bool clip_segment(double ax, double ay, double bx, double by, const ClipRect& clip, double& t0, double& t1) {
    t0 = 0.0;
    t1 = 1.0;
    // Most segments of a plot lie inside it: both ends inside means nothing to cut.
    const auto inside = [&clip](double x, double y) {
        return x >= clip.min_x && x <= clip.max_x && y >= clip.min_y && y <= clip.max_y;
    };
    if (inside(ax, ay) && inside(bx, by)) return true;
    const double dx = bx - ax;
    const double dy = by - ay;
    // One boundary at a time: p is the rate at which the segment leaves through it, q the room left.
    auto boundary = [&](double p, double q) {
        // Parallel to this boundary, so there is no crossing to divide for: the segment stays if
        // it lies on the inner side. This covers segments of zero length too.
        if (p == 0.0) return q >= 0.0;
        const double r = q / p;
        // A negative p means the segment comes in through this boundary, which can only raise t0;
        // a positive one means it goes out, which can only lower t1. Coming in after having gone
        // out leaves nothing.
        if (p < 0.0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    return boundary(-dx, ax - clip.min_x) && boundary(dx, clip.max_x - ax) && boundary(-dy, ay - clip.min_y) &&
           boundary(dy, clip.max_y - ay);
}

void draw_plot_line(ImDrawList* draw, std::span<const PlotPoint> points, const PlotTransform& transform,
                    const ClipRect& clip, ImU32 colour, float width, std::vector<ImVec2>& run) {
    run.clear();
    bool have_previous = false;
    double px = 0.0, py = 0.0;
    for (const PlotPoint& point : points) {
        const double sx = transform.screen_x(point.x);
        const double sy = transform.screen_y(point.y);
        // Tested after mapping, since a finite coordinate can still overflow on its way to the
        // screen.
        if (!std::isfinite(sx) || !std::isfinite(sy)) {
            flush(draw, run, colour, width);
            have_previous = false;
            continue;
        }
        if (have_previous) {
            double t0, t1;
            if (!clip_segment(px, py, sx, sy, clip, t0, t1)) {
                flush(draw, run, colour, width);
            } else {
                const double dx = sx - px;
                const double dy = sy - py;
                // A run goes on only when the segment starts inside, where the previous one ended;
                // coming in part way (t0 > 0) starts a new trace at the crossing.
                if (run.empty() || t0 > 0.0) {
                    flush(draw, run, colour, width);
                    run.emplace_back(static_cast<float>(px + t0 * dx), static_cast<float>(py + t0 * dy));
                }
                // An uncut end takes the point itself rather than px + dx, which rounding could
                // set slightly off.
                const ImVec2 end(static_cast<float>(t1 < 1.0 ? px + t1 * dx : sx),
                                 static_cast<float>(t1 < 1.0 ? py + t1 * dy : sy));
                // Different doubles can narrow to the same float, and repeated points would add
                // segments without length. `run` holds at least the start here, so back() is
                // valid.
                if (end.x != run.back().x || end.y != run.back().y) run.push_back(end);
                if (t1 < 1.0) flush(draw, run, colour, width);
            }
        }
        // Set even when the segment was clipped away, because the next one may come back in from
        // this point.
        have_previous = true;
        px = sx;
        py = sy;
    }
    flush(draw, run, colour, width);
}

// Points (1, 5) and (2, 7) become (1, 5), (2, 5), (2, 7). Non-finite points are copied without a
// corner, so the breaks survive. `points` must not view `out` itself, whose storage may move as it
// grows.
void append_step_corners(std::span<const PlotPoint> points, std::vector<PlotPoint>& out) {
    const auto finite = [](const PlotPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0 && finite(points[i - 1]) && finite(points[i])) {
            out.push_back(PlotPoint{points[i].x, points[i - 1].y});
        }
        out.push_back(points[i]);
    }
}

float lone_point_radius(float width) { return std::max(3.0f, 2.0f * width); }
float marker_radius(float width) { return std::max(2.5f, 1.5f * width); }

void draw_line_points(ImDrawList* draw, std::span<const PlotPoint> points,
                      const PlotTransform& transform, const ClipRect& data, ImU32 colour,
                      float width, bool markers) {
    // Breaks are told as the traces tell them: by the screen position in double precision.
    const auto finite = [&](const PlotPoint& p) {
        return std::isfinite(transform.screen_x(p.x)) && std::isfinite(transform.screen_y(p.y));
    };
    const float lone = lone_point_radius(width);
    const float marker = marker_radius(width);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!finite(points[i])) continue;
        // The ends of the list count as breaks, so a line of a single point is alone.
        const bool alone = (i == 0 || !finite(points[i - 1])) &&
                           (i + 1 == points.size() || !finite(points[i + 1]));
        if (!alone && !markers) continue;
        const double radius = alone ? lone : marker;
        const double sx = transform.screen_x(points[i].x);
        const double sy = transform.screen_y(points[i].y);
        // Compared in double precision before narrowing, and with the radius added: a disc of
        // radius 3 centred 2 pixels outside the edge is still drawn.
        if (sx < data.min_x - radius || sx > data.max_x + radius || sy < data.min_y - radius ||
            sy > data.max_y + radius) {
            continue;
        }
        draw->AddCircleFilled(ImVec2(static_cast<float>(sx), static_cast<float>(sy)),
                              static_cast<float>(radius), colour);
    }
}

}  // namespace widgets
