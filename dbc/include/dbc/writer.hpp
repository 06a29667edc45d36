// Writing a database as DBC text: the sections of the DBC format in its order, in the syntax
// Vector's tools write, so that our reader and other DBC tools read it back.
// `parse(to_utf8(write_dbc(db)))` gives `db` again in everything a DBC file carries
// (Signal::selected_by is worked out again from the multiplexer indicators and SG_MUL_VAL_ entries,
// as for any file).
#pragma once

#include <dbc/database.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace dbc {

// The bytes of a DBC file holding `db`. Numbers are the shortest text that reads back as the same
// double; an attribute value keeps the kind of its literal (a whole Float gets ".0", an Int of 0
// is written "-0"; a non-negative Int other than that reads back as an unsigned one). Quoted
// texts escape '"' as \" and a backslash that would otherwise escape something as \\. Where the
// database names no node (a message without transmitter, a signal without receivers, an
// environment variable without access nodes), the DBC placeholder Vector__XXX stands, which the
// reader keeps as a name. The text is Windows-1252, the encoding DBC tools expect, when every
// character has a byte there; else UTF-8 (the reader tells them apart by content).
//
// Expects texts in UTF-8 (as the reader gives them), names that are DBC names (letters, digits and
// underscores) and finite numbers: anything else cannot be read back.
std::string write_dbc(const Database& db);

// UTF-8 text as Windows-1252 (as to_utf8 reads it back), or none when a character has no byte
// there or the text is not UTF-8.
std::optional<std::string> to_windows_1252(std::string_view utf8);

}  // namespace dbc
