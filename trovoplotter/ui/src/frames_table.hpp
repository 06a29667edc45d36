// The frames view's table: one row per identifier and channel, sortable by identifier, count and
// rate, filtered by the Signals tab's filter text, with the bytes at a time (changed ones marked).
#pragma once

#include <trovoplotter/core/frames/frame_overview.hpp>
#include <trovoplotter/ui/frames_view.hpp>

#include <imgui.h>

#include <optional>
#include <string>

namespace trovoplotter {

// Fills `size` at the cursor. Clicking a row selects it.
void show_identifier_table(const FrameOverview& overview, const trovo::DataSet& data,
                           const std::string& filter_text, std::optional<double> time,
                           FramesViewState& frames, ImVec2 size);

}  // namespace trovoplotter
