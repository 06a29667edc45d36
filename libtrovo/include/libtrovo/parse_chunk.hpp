// The per-chunk body of decode: every line of a run of whole log lines parsed into a FrameOutput.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

#include <string_view>

namespace trovo {

// Lines that are neither data frames nor error frames are reported to the options' sink as
// "Couldn't parse line: '...'" and skipped (an unusable last line without a line feed is dropped
// silently). Progress is added to the options' watcher every few hundred kilobytes. Fails when
// building a new key's metadata fails, or when the watcher cancels.
support::Result<FrameOutput> parse_chunk(std::string_view chunk, const dbc::Database& dbc,
                                         const DecodeOptions& options = {});

}  // namespace trovo
