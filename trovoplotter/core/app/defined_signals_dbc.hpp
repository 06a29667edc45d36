// The user's signals as a database of their own: a DBC file that this program and other DBC tools
// read like any other, with the four attributes decoding needs.
#pragma once

#include <trovoplotter/core/tree/defined_signals.hpp>

#include <dbc/database.hpp>
#include <support/result.hpp>

#include <filesystem>

namespace trovoplotter {

// One message per identifier ("ID_1A0"; "ID_18FEF100x" for an extended one), in identifier order,
// as long as its longest frame where its signals were defined, or as they need (a CAN FD length),
// holding its signals in the order defined.
// A DBC cannot bind a signal to a channel: a signal defined on one channel says so in its comment.
dbc::Database defined_signals_database(const DefinedSignals& defined);

// Writes that database to `path`, replacing the file whole or not at all.
support::Status save_defined_signals(const DefinedSignals& defined,
                                     const std::filesystem::path& path);

}  // namespace trovoplotter
