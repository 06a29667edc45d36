// An animated busy indicator: an arc turning once a second. It animates from ImGui's clock, so
// the caller must keep frames coming while it is shown.
#pragma once

namespace widgets {

// Takes a square of `diameter` points at the cursor, like any item.
void spinner(const char* id, float diameter);

}  // namespace widgets
