// The triangles of one unbroken trace on screen, built so that it stays one continuous shape of
// the line's width at any density. Where consecutive points lie in the same or neighbouring
// columns of screen points, each column becomes one solid bar over the values the line takes in
// it; a step that leaps over columns is an anti-aliased quad of its own. A thick polyline cannot
// do this: through min/max-thinned data it turns back at every column, and its joins collapse to
// nothing at such turns.
#pragma once

#include <imgui.h>

#include <span>

namespace widgets {

// Appends the trace through `points` (screen coordinates, all finite, at least two) to `draw`,
// `width` points wide. Vertices are reserved in blocks, so a trace of any length stays addressable
// with 16-bit indices when the renderer supports vertex offsets.
void draw_trace(ImDrawList* draw, std::span<const ImVec2> points, ImU32 colour, float width);

}  // namespace widgets
