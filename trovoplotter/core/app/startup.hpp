// Start-up after the window and the record exist: acting on the command line.
#pragma once

#include <libtrovo/can_frame.hpp>
#include <support/channel.hpp>
#include <support/result.hpp>
#include <trovoplotter/core/app/command_line.hpp>
#include <trovoplotter/core/app/plotter_app.hpp>

#include <functional>
#include <string>

namespace trovoplotter {

// Opens a CAN interface and starts its reader thread: the receiving end of its frames, or the
// system's error text.
using OpenLiveCapture =
    std::function<support::Result<support::Receiver<LiveFrame>>(const std::string& interface)>;

// Takes the attribute choice, loads the databases (files ending in ".dbc") in the order given,
// then either lists the other files as logs, after those listed already, and shows the last one
// named, or, with an interface, starts live capture. Failures are reported on
// standard error and in the message line; a live capture that cannot start says why in
// live_status.
void apply_command_line(PlotterApp& app, const CommandLine& line, const RepaintHandle& repaint,
                        const OpenLiveCapture& open_live);

// Makes the record follow a live capture: an empty live data set, no file shown.
void start_live_capture(PlotterApp& app, support::Receiver<LiveFrame> receiver,
                        const RepaintHandle& repaint);

}  // namespace trovoplotter
