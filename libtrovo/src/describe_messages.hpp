// What the databases say about the frames of a decoded log, worked out once every frame is filed
// under its own identifier: each identifier gets the metadata of the first database that
// describes it on its channel, or a description of its raw data bytes when none does.
#pragma once

#include <libtrovo/data_set.hpp>
#include <libtrovo/databases.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

namespace trovo {

// Identifiers that a database bound to a channel describes, and identifiers no database describes
// in a log of several channels, are filed per channel (message_key(identifier, channel)); the
// others stay under the identifier. Keys that already have metadata (J1939 parameter groups) are
// left as they are. Fails when a database's metadata cannot be built (a mistyped attribute, or a
// missing default that its choice does not fill in).
support::Status describe_messages(DataSet& data, const Databases& databases, ReportSink& reports);

}  // namespace trovo
