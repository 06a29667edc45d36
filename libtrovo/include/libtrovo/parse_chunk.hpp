// The per-chunk body of decode: every line of a run of whole log lines parsed into a FrameOutput.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <support/result.hpp>

#include <string_view>

namespace trovo {

// Lines that are neither data frames nor error frames are reported on standard error as
// "Couldn't parse line: '...'" and skipped (an unusable last line without a line feed is dropped
// silently). Fails only when building a new key's metadata fails.
support::Result<FrameOutput> parse_chunk(std::string_view chunk, const dbc::Database& dbc);

}  // namespace trovo
