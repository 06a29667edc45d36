// A strip that shows and moves the time (x) range of a link group of plots (plot.hpp), for when
// the plots scroll and the last one's own x axis is out of view.
//
// Behaviour:
// - Takes the height of one x axis at the given width. Its tick labels and short tick marks are
//   those a member's bottom x axis would draw, placed under the members' data areas (the group's
//   shared left and right y axis widths).
// - Gestures: left drag pans the group's range; the wheel zooms it around the pointer; a double
//   click makes every member fit x on its next frame. While Shift is held it leaves the wheel to
//   its surroundings. Members take up a change on their next frame.
// - Draws nothing and takes no gestures while the group has no range yet, but keeps its height.
#pragma once

#include <imgui.h>

namespace widgets {

struct TimeAxisSetup {
    ImGuiID id = 0;          // its own identity
    ImGuiID link_group = 0;  // the plots whose x range it shows and moves
    float width = 0.0f;      // the width the member plots were drawn with (they may have been
                             // narrowed by a scrollbar); 0: all available
};

struct TimeAxisResult {
    double x0 = 0.0, x1 = 1.0;  // the group's range as drawn
    bool has_range = false;
    float height = 0.0f;
    float screen_x0 = 0.0f, screen_x1 = 0.0f;  // where x0 and x1 sit on screen, with has_range
};

TimeAxisResult time_axis(const TimeAxisSetup& setup);

// The height the strip takes with the current font, for callers that lay out the space above it.
float time_axis_height();

}  // namespace widgets
