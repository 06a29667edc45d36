// The texts of the window's status bar: what the shown log holds, how live capture goes, how far a
// decode is, and the time under the pointer.
#pragma once

#include <trovoplotter/core/app/plotter_app.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace trovoplotter {

// 1234567 as "1,234,567".
std::string with_thousands(std::uint64_t value);

// A byte count in B, KB, MB or GB (powers of 1000), one decimal above bytes: "12.3 MB".
std::string byte_size(std::uint64_t bytes);

// "run.asc: 1,234 frames, 12 messages, 3 unknown identifiers, 0 error frames, 5 lines skipped,
// decoded in 1.23 s".
std::string data_set_status(const std::string& name, const trovo::DataSet& data);

// "can0: capturing, 812 frames/s, 12,345 frames", or "can0: failed: No such device".
std::string live_status_text(const LiveStatus& status, std::uint64_t frames, std::optional<double> frames_per_second);

// "135.0 MB of 300.0 MB, 3.2 s", from the job's counters (just the time before the size is known).
std::string decode_amount_text(const PendingJob& job, std::chrono::steady_clock::time_point now);

// "Decoding run.asc: 45 %, 135.0 MB of 300.0 MB, 3.2 s".
std::string decode_progress_text(const PendingJob& job, std::chrono::steady_clock::time_point now);

// The fraction of the job's file parsed so far, 0 before its size is known.
float decode_fraction(const PendingJob& job);

// All frames of a data set.
std::uint64_t frame_count(const trovo::DataSet& data);

// What the status bar says about the window's data: live capture if the command line asked for
// it, and the log being decoded or else the log shown.
std::string status_text(const PlotterApp& app, std::optional<double> frames_per_second,
                        std::chrono::steady_clock::time_point now);

// "t = 12.345 s  2023-03-14 21:12:52.345": the time readout of the plots, `resolution` being the
// time one screen point spans; the wall-clock part only with a start time.
std::string pointer_time_text(double seconds, double resolution, const std::optional<trovo::DateTime>& start);

}  // namespace trovoplotter
