// The session the record holds now; the window adds how it shows it (SessionView, y ranges).
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>
#include <trovoplotter/core/session/session.hpp>

namespace trovoplotter {

// The log shown is the one selected (a log still decoding is the one the user chose); the plots are
// those waiting for their data set while a layout is pending, so that saving before it arrives
// loses nothing.
Session capture_session(const PlotterApp& app);

}  // namespace trovoplotter
