// Resizable panels for ImGui 1.86, which has none: a panel along the left edge of the current
// window, resizable by dragging its right edge, and a panel along the bottom of the current
// window, resizable by dragging its top edge. Each draws a separator line on its inner edge.
//
// Sizes live per panel id in the current ImGui context and are kept in imgui.ini (call register_panel_settings() right after
// creating the context, before the ini file is loaded). A size is clamped to the panel's minimum
// and to the room available, so a smaller window never pushes a panel off screen.
#pragma once

#include <imgui.h>

namespace widgets {

// Adds the "[Panel]" section to ImGui's ini handling of the current context.
void register_panel_settings();

// Between begin and end the caller draws the panel's content (an ImGui child window). Every begin
// needs its end, innermost first. After end_side_panel the cursor is at the top-left of the region
// right of the panel.
void begin_side_panel(const char* id, float default_width, float min_width);
void end_side_panel();

// Between begin and end the caller draws the bottom panel's content. end_bottom_panel puts the
// cursor at the top-left of the region above the panel and returns that region's size.
void begin_bottom_panel(const char* id, float default_height, float min_height);
ImVec2 end_bottom_panel();

// The width (side) or height (bottom) a panel has now, or `fallback` before it was first drawn.
float panel_size(const char* id, float fallback);

// Gives a panel this width or height from its next frame on, clamped there like a dragged one. For
// the same place in the id stack as its begin_*_panel.
void set_panel_size(const char* id, float size);

}  // namespace widgets
