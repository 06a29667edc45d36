// The bit grid of the frames view: one row per data byte of the selected identifier, bit 7 ... 0
// left to right, each cell coloured by how often its bit changed between consecutive frames and
// showing its value at the time the table shows bytes at. A press on one cell and a release on
// another (or the same) select a run of bits in the byte order chosen above the grid and open the
// signal form; a click on a signal defined here opens it for editing.
#pragma once

#include <trovoplotter/core/app/signal_definition.hpp>
#include <trovoplotter/core/frames/bit_activity.hpp>
#include <trovoplotter/core/frames/frame_overview.hpp>
#include <trovoplotter/core/frames/frames_model.hpp>
#include <trovoplotter/core/frames/row_frames.hpp>
#include <trovoplotter/core/tree/defined_signals.hpp>
#include <trovoplotter/ui/frames_view.hpp>

#include <imgui.h>

#include <optional>
#include <string>
#include <vector>

namespace trovoplotter {

struct BitGridInputs {
    const IdentifierRow* row = nullptr;
    std::optional<BytesAt> bytes;               // at the time the table shows
    FramesModel::Activity activity;             // counts of the row, perhaps of another range
    std::string range_text;                     // what the counts are over ("0.000 to 10.000 s")
    std::vector<const DefinedSignal*> defined;  // the row's signals defined by the user
    const DefinedSignals* all_defined = nullptr;  // every one, which the form checks names against
};

// Fills the current window: the byte order of drags, the grid (scrolling when it is long), the
// legend, and the row's defined signals.
void show_bit_grid(FramesViewState& frames, const BitGridInputs& inputs,
                   std::vector<SignalDefinitionRequest>& requests);

// The width the grid and its legend take, for a payload of up to `bytes` bytes.
float bit_grid_width(std::size_t bytes);

}  // namespace trovoplotter
