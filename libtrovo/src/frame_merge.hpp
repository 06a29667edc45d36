// Joining the workers' outputs into one data set, and what every reader does once all are in.
#pragma once

#include <libtrovo/chunk_plan.hpp>
#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>

namespace trovo {

// Appends the output's frames after those already held for each key (file order), keeps the first
// metadata entry of a key, and adds up error frames, unknown keys and counts.
void merge_into(DataSet& data, FrameOutput&& output);

// Sorts every message's frames by time (a long frame's bytes stay where they are in its store).
void finish_frames(DataSet& data);

// Keeps how the file was cut in the data set.
inline void record_plan(DataSet& data, const ChunkPlan& plan) {
    data.threads = plan.threads;
    data.page_size = plan.page_size;
    data.pages_per_thread = plan.pages_per_thread;
    data.chunk_size = plan.chunk_size;
}

}  // namespace trovo
