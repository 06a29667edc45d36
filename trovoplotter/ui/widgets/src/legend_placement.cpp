// Counting what the lines cover in each corner, and the choice of corner.
#include "legend_placement.hpp"

#include "context_state.hpp"

#include <cmath>
#include <unordered_map>

namespace widgets {

// The size is not fitted to the data area, so a box larger than it reaches past the opposite
// edges. With data from (0, 0) to (400, 300), a size of 100 by 50 and a margin of 10, BottomRight
// gives (290, 240) to (390, 290).
ImRect legend_box(LegendCorner corner, ImVec2 size, const ImRect& data, float margin) {
    const bool right = corner == LegendCorner::TopRight || corner == LegendCorner::BottomRight;
    const bool bottom = corner == LegendCorner::BottomLeft || corner == LegendCorner::BottomRight;
    const float x = right ? data.Max.x - margin - size.x : data.Min.x + margin;
    const float y = bottom ? data.Max.y - margin - size.y : data.Min.y + margin;
    return ImRect(ImVec2(x, y), ImVec2(x + size.x, y + size.y));
}

std::array<std::size_t, 4> legend_corner_crossings(const PlotContextState& state,
                                                   const PlotTransform& left,
                                                   const PlotTransform& right, ImVec2 size,
                                                   const ImRect& data, float margin) {
    std::array<ClipRect, 4> boxes;
    // The index doubles as the LegendCorner value, here and when choose_legend_corner casts it
    // back, so the enumerators must stay numbered 0 to 3.
    for (std::size_t c = 0; c < boxes.size(); ++c) {
        const ImRect box = legend_box(static_cast<LegendCorner>(c), size, data, margin);
        boxes[c] = ClipRect{box.Min.x, box.Min.y, box.Max.x, box.Max.y};
    }
    std::array<std::size_t, 4> crossings{};
    const auto crosses = [](const ClipRect& box, double ax, double ay, double bx, double by) {
        double t0 = 0.0, t1 = 1.0;
        return clip_segment(ax, ay, bx, by, box, t0, t1);
    };
    // A step counts once however many of its two strokes pass through a box.
    const auto count = [&](double ax, double ay, double bx, double by, bool step) {
        for (std::size_t c = 0; c < boxes.size(); ++c) {
            const bool hit =
                step ? crosses(boxes[c], ax, ay, bx, ay) || crosses(boxes[c], bx, ay, bx, by)
                     : crosses(boxes[c], ax, ay, bx, by);
            if (hit) ++crossings[c];
        }
    };
    for (const LineRecord& line : state.lines) {
        const PlotTransform& transform = line.y_axis == 1 ? right : left;
        // A point with a non-finite coordinate breaks the line, as it does when the line is drawn.
        bool has_previous = false;
        // True when the last finite point already ended a counted segment. A point with no finite
        // neighbour is counted as a segment of zero length instead: A, B, NaN, C counts A-B at B,
        // nothing at the NaN, and C alone after the loop.
        bool previous_joined = false;
        double px = 0.0, py = 0.0;
        for (std::size_t i = line.first; i < line.first + line.count; ++i) {
            const PlotPoint& p = state.points[i];
            const double x = transform.screen_x(p.x);
            const double y = transform.screen_y(p.y);
            if (!std::isfinite(x) || !std::isfinite(y)) {
                if (has_previous && !previous_joined) count(px, py, px, py, false);
                has_previous = false;
                continue;
            }
            if (has_previous) count(px, py, x, y, line.steps);
            // Must be read before has_previous is set, or the first point of a run would pass for
            // a joined one and a lone point would never be counted.
            previous_joined = has_previous;
            has_previous = true;
            px = x;
            py = y;
        }
        if (has_previous && !previous_joined) count(px, py, px, py, false);
    }
    return crossings;
}

LegendCorner choose_legend_corner(const std::array<std::size_t, 4>& crossings, std::optional<LegendCorner> previous) {
    std::size_t best = 0;
    for (std::size_t c = 1; c < crossings.size(); ++c) {
        // The strict comparison leaves ties with the earlier corner: {3, 1, 1, 4} gives index 1,
        // TopRight. A previous BottomLeft is still kept below, as its 1 is no more than the best,
        // while a previous TopLeft gives way.
        if (crossings[c] < crossings[best]) best = c;
    }
    // Staying put unless another corner is freer keeps the legend from jumping while the view pans.
    if (previous && crossings[static_cast<std::size_t>(*previous)] <= crossings[best]) return *previous;
    return static_cast<LegendCorner>(best);
}

std::optional<LegendCorner>& remembered_legend_corner(ImGuiID plot_id) {
    using Corners = std::unordered_map<ImGuiID, std::optional<LegendCorner>>;
    // A plot seen for the first time gets an empty optional here, which choose_legend_corner takes
    // as no previous corner. The reference stays good when other plots are added, since
    // unordered_map does not move its elements.
    return context_state<Corners>("widgets::legend")[plot_id];
}

}  // namespace widgets
