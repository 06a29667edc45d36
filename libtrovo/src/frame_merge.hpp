// Joining the workers' outputs into one data set, and what every reader does once all are in.
#pragma once

#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>

namespace trovo {

// Appends the output's frames after those already held for each key (file order), keeps the first
// metadata entry of a key, and adds up error frames, unknown keys and counts.
void merge_into(DataSet& data, FrameOutput&& output);

// Sorts every message's frames by time and says once, through the reports, how many CAN FD frames
// were too long to keep.
void finish_frames(DataSet& data, const DecodeOptions& options);

}  // namespace trovo
