// A decode worker of the decimal dialect: the lines of its chunk parsed, its frames in blocks of
// the shared arena (see frame_blocks.hpp).
#pragma once

#include "chunk_reader.hpp"
#include "frame_blocks.hpp"

#include <libtrovo/decode_options.hpp>

#include <dbc/database.hpp>
#include <support/result.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace trovo {

// A worker gives blocks to this many keys at most; frames of further keys go to its overflow list,
// so that a log of countless identifiers does not hold a partly filled block for each.
inline constexpr std::size_t max_keys_with_blocks = 1024;

// Blocks for the frames of `bytes` of text, as far as lines are as long as busy buses log them, and
// for the partly filled blocks of `chunks` chunks.
std::size_t blocks_for_text(std::size_t bytes, std::size_t chunks);

// parse_chunk's line loop, leaving the frames in blocks of `arena`. Fails, besides, when the file
// no longer holds the chunk.
support::Result<BlockedChunk> parse_chunk_to_blocks(std::string_view chunk, const ChunkFile& file,
                                                    FrameBlockArena& arena, const dbc::Database& dbc,
                                                    const DecodeOptions& options);

}  // namespace trovo
