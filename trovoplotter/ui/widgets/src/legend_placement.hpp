// Where a plot's legend sits: in the corner of the data area that the lines cross least, so it
// covers as little of the data as it can, and where it was unless another corner is clearly freer.
#pragma once

#include "plot_lines.hpp"
#include "plot_state.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cstddef>
#include <optional>

namespace widgets {

enum class LegendCorner { TopLeft, TopRight, BottomLeft, BottomRight };

// The legend box of `size` in a corner of `data`, `margin` away from its edges.
ImRect legend_box(LegendCorner corner, ImVec2 size, const ImRect& data, float margin);

// How many segments (or lone points, or steps of a sample-and-hold line) of the lines pass through
// each corner's box, in the order of LegendCorner. Each line is placed by the transform of its own
// y axis: `left`, or `right` for a line on the right axis.
std::array<std::size_t, 4> legend_corner_crossings(const PlotContextState& state,
                                                   const PlotTransform& left,
                                                   const PlotTransform& right, ImVec2 size,
                                                   const ImRect& data, float margin);

// The corner with the fewest crossings; `previous` is kept while no corner has fewer than it.
// Ties go to the earlier corner of LegendCorner's order.
LegendCorner choose_legend_corner(const std::array<std::size_t, 4>& crossings, std::optional<LegendCorner> previous);

// The corner the plot `plot_id` had on its last frame, remembered per ImGui context.
std::optional<LegendCorner>& remembered_legend_corner(ImGuiID plot_id);

}  // namespace widgets
