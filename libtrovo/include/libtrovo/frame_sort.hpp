// Ordering one message's frames by time stamp.
#pragma once

#include <libtrovo/data_set.hpp>

namespace trovo {

// Sorts ascending by time, not stably. An array already in order (the normal case for a log)
// costs one pass; small arrays use a comparison sort, large ones an LSD radix sort on the time's
// bits mapped to an order-preserving unsigned key.
void sort_by_time(FrameSequence& frames);

}  // namespace trovo
