// What a decode worker of the decimal dialect makes of its chunk: the frames in file order in one
// log, and how they are to be filed per message key by the merge.
#pragma once

#include "frame_log.hpp"

#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>

#include <dbc/database.hpp>
#include <support/result.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace trovo {

struct KeyTally {
    std::size_t frames = 0;
    std::uint16_t slot = LoggedFrame::no_slot;
};

struct LoggedChunk {
    // Everything but the frames; `frames` holds an empty array for each key seen, added in order of
    // first sight as the frames would have been.
    FrameOutput output;
    FrameLog log;
    std::vector<std::uint32_t> slot_keys;              // the key of each slot
    std::unordered_map<std::uint32_t, KeyTally> tallies;  // frames per key
};

// Where a chunk's text can be read with pread: the open file and the chunk's offset in it. Without
// a file (fd < 0) the text is read where it lies.
struct ChunkFile {
    int fd = -1;
    std::uint64_t offset = 0;
};

// parse_chunk's line loop, leaving the frames in the chunk's log. Fails, besides, when the file
// no longer holds the chunk.
support::Result<LoggedChunk> parse_chunk_to_log(std::string_view chunk, const ChunkFile& file,
                                                const dbc::Database& dbc, const DecodeOptions& options);

// Files the chunks' logged frames, in chunk order, into `frames`, which holds an array for every
// key the chunks saw; gives each log's memory back as it goes.
void file_logged_frames(FrameTable& frames, std::vector<LoggedChunk>& chunks);

}  // namespace trovo
