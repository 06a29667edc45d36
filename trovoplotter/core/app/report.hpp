// How the application tells the user about a failure beyond what the window shows: one line on
// standard error, written at once so that lines from different threads never mix. Every layer of
// the application reports through here; the libraries return their failures and hand reports to
// the sink they are given.
#pragma once

#include <libtrovo/decode_options.hpp>

#include <string_view>

namespace trovoplotter {

// Writes `line` and a line end to standard error. Safe to call from any thread.
void report(std::string_view line);

// The same, as the sink the log library's decode reports its skipped lines to.
trovo::ReportSink& report_sink();

// For a broken internal invariant (a position outside its list, a thread the system refuses to
// create): reports "internal error: " and `what`, then ends the program.
[[noreturn]] void fatal(std::string_view what);

}  // namespace trovoplotter
