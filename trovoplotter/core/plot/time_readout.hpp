// The time under the pointer as the window shows it: seconds from the start of the log, with as
// many decimals as tell apart the times one screen point apart, and the wall-clock date and time
// from the log's start time.
#pragma once

#include <libtrovo/data_set.hpp>

#include <optional>
#include <string>

namespace trovoplotter {

// Decimals that tell apart two times `resolution` seconds apart (the time span of one screen
// point): 0 for a second or more, at most 9 (nanoseconds); 3 when the resolution is not positive.
int time_decimals(double resolution);

// "812.345 s"; empty for a time that is not finite.
std::string format_seconds(double seconds, int decimals);

// The date and time `seconds` after `start`, "2023-03-14 21:26:12.345"; the fraction rounded to
// `decimals` carries into the seconds, minutes and days. Empty for a time that is not finite or too
// large for a calendar.
std::string format_wall_clock(const trovo::DateTime& start, double seconds, int decimals);

// Both, two blanks apart ("812.345 s  2023-03-14 21:26:12.345"); only the seconds without a start.
std::string format_time_readout(double seconds, double resolution, const std::optional<trovo::DateTime>& start);

}  // namespace trovoplotter
