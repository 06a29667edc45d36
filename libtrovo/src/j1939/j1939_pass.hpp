// What decoding does for a DBC with J1939 messages, after a reader has filed every frame under
// its own identifier: transport-protocol sessions are put back together into frames of their
// parameter groups, then the frames of every J1939 parameter group are filed once per source
// address under the DBC message's identifier with that source (see matcher.hpp), whatever
// priority or destination each had. Frames keep their own identifier in `id`.
#pragma once

#include <dbc/database.hpp>
#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

namespace trovo::j1939 {

// Nothing happens for a DBC without J1939 messages (unless options.j1939 reads its extended
// messages so). Fails only when a matched message's metadata cannot be built. Dropped transport
// sessions are reported once, counted by why, and kept as a note.
support::Status apply_j1939(DataSet& data, const dbc::Database& dbc, const DecodeOptions& options);

}  // namespace trovo::j1939
