// Fitting a text into a width with the current font, for labels that must stay apart when cut:
// the middle gives way, so "WheelSpeedFL" and "WheelSpeedFR" keep their different ends
// ("Whee…dFL", "Whee…dFR") instead of both reading "WheelSpe…".
#pragma once

#include <string>
#include <string_view>

namespace widgets {

// `text` when it fits in `width` points; otherwise its start, an ellipsis and its end (about a
// third of the room), cut between whole UTF-8 characters; just the ellipsis when even that leaves
// no room. Needs a current ImGui context with a font.
std::string elide_middle(std::string_view text, float width);

}  // namespace widgets
