// The frames view: a panel under the plots that lists every identifier of the shown data (per
// channel) with its count, rate, data lengths and the bytes at the time under the pointer (else at
// cursor A, else its last frame), changed bytes marked; and beside it the bit grid of the selected
// row, each bit coloured by how often it changed within the plots' time range, where a drag over
// bits defines a signal. What the panel remembers between frames is `FramesViewState`.
#pragma once

#include <dbc/database.hpp>
#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/core/app/signal_definition.hpp>
#include <trovoplotter/core/frames/bit_run.hpp>
#include <trovoplotter/core/frames/frames_model.hpp>

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trovoplotter {

struct ViewState;

enum class FramesSort { Identifier, Count, Rate };

// The identifier and channel of a row of the table.
struct FramesRowId {
    std::uint32_t key = 0;
    std::uint8_t channel = 0;
    bool operator==(const FramesRowId&) const = default;
};

// The form that defines a signal: the run between two cells of the grid, read in the byte order
// chosen, and the rest of the signal's definition.
struct SignalForm {
    FramesRowId row;
    std::optional<std::uint8_t> channel;  // as the request carries it
    std::string replaces;                 // the defined signal being edited; empty: a new one
    std::uint64_t frame_length = 0;       // the row's longest frame, in bytes
    BitCell first, last;                  // the run's ends, as dragged
    dbc::ByteOrder order = dbc::ByteOrder::LittleEndian;
    std::string name;
    bool is_signed = false;
    double factor = 1.0;
    double offset = 0.0;
    std::string unit;
    bool name_edited = false;  // otherwise the name follows the start bit
    bool opening = false;      // its popup is yet to be opened where the form is drawn

    BitRun run() const { return bit_run(first, last, order); }
};

struct FramesViewState {
    bool shown = true;
    FramesModel model;
    std::optional<FramesRowId> selected;
    FramesSort sort = FramesSort::Identifier;
    bool descending = false;
    // The rows of the overview shown, in the table's order; made again when any of what follows
    // it changes.
    std::vector<std::size_t> order;
    std::optional<std::uint64_t> ordered_revision;  // of the model's overview
    std::string ordered_filter;
    FramesSort ordered_sort = FramesSort::Identifier;
    bool ordered_descending = false;
    // The bit grid: the byte order a drag reads its run in, the drag in progress (its anchor and
    // the cell the pointer is on), and the form it opened.
    dbc::ByteOrder drag_order = dbc::ByteOrder::LittleEndian;
    std::optional<BitCell> drag_anchor;
    BitCell drag_end;
    std::optional<SignalForm> form;
    // Where the grid's cells were drawn last: the top-left of byte 0's bit 7, and a cell's size;
    // and where the form goes: its bottom-right corner, left of the grid.
    ImVec2 grid_origin, grid_cell, form_anchor;
};

// The colour of bytes (and bits) that changed since the row's frame before.
inline constexpr ImU32 changed_byte_colour = IM_COL32(255, 170, 60, 255);

// The colour of a grid cell whose bit changed in `ratio` of the pairs of frames (0 to 1).
ImU32 activity_colour(double ratio);

// The height of a row of the identifier table (and of its header row).
float frames_row_height();

// Layout sizes, in ImGui's logical points.
inline constexpr float frames_panel_height = 270.0f;
inline constexpr float frames_panel_min_height = 90.0f;

// Draws the panel into the bottom of the current window's remaining region (only its header line
// while hidden; nothing without shown data) and returns the size of the region left above it, with
// the cursor at its top-left; the window's command FramesView (F) shows or hides it.
// Signal definitions go to `view.signal_definitions`.
ImVec2 show_frames_panel(const PlotterApp& app, ViewState& view, const RepaintHandle& repaint);

}  // namespace trovoplotter
