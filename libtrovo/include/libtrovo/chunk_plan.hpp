// How decode cuts a log into chunks of whole lines, one worker each.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace trovo {

struct ChunkPlan {
    std::size_t threads = 0;
    std::size_t page_size = 0;
    std::size_t pages_per_thread = 0;
    std::size_t chunk_size = 0;
    std::vector<std::size_t> boundaries;  // starts with 0, ends with the text length
};

// chunk_size = (length / page_size / threads) pages. From each nominal cut the boundary moves
// forward to just after the next line feed, and the next cut is chunk_size past it. The text
// length is always appended last, even when the last cut already equals it (giving an empty
// last chunk).
ChunkPlan plan_chunks(std::string_view text, std::size_t threads, std::size_t page_size);

}  // namespace trovo
