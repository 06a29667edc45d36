// The live step of the frame loop: files the frames that arrived since the previous displayed
// frame into the live data set, and makes the tree and the plots follow them.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>

namespace trovoplotter {

// Does nothing without live capture. Otherwise asks for another frame (so the window keeps
// redrawing while capture runs), drains the live channel without waiting and files each frame
// under its key; a key seen for the first time gets its metadata from the current DBC, or goes to
// `unknown_ids`. When frames arrived, every plotted series follows the live data set, extended by
// the new frames' points as if recomputed, and the tree is rebuilt when a key is new or it is
// empty (a DBC load empties it). A key whose metadata cannot be built is filed as unknown, and the
// reason is reported once per distinct text on stderr and in the message line; so is a reader that
// ended.
void live_step(PlotterApp& app, const RepaintHandle& repaint);

}  // namespace trovoplotter
