// What decode, export and tree read: the databases, then the log, then what the command wants.
#pragma once

#include "commands.hpp"

#include <libtrovo/data_set.hpp>
#include <libtrovo/databases.hpp>
#include <libtrovo/stored_decode.hpp>
#include <support/result.hpp>

#include <optional>
#include <string>
#include <vector>

namespace trovo_cli {

struct DecodeInputs {
    trovo::Databases databases;  // in the order given
    std::string log;
    Arguments rest;  // after the log
};

// Leading arguments that name databases (FILE.dbc, or FILE.dbc@CHANNEL for one bound to a bus
// channel) are read, in order, with the options' attribute and J1939 choices; the next argument is
// the log. A bad usage (no log) gives a failure with an empty text; a database that cannot be read
// gives its reason.
support::Result<DecodeInputs> take_inputs(const Arguments& args,
                                          const trovo::DecodeOptions& options);

// Reads the inputs and decodes the log, through the store cache as `store_use` says; on failure
// prints why (or the usage) and gives the exit status in `status`.
std::optional<trovo::DataSet> decode_inputs(const DecodeInputs& inputs,
                                            const trovo::DecodeOptions& options,
                                            const trovo::StoreUse& store_use, int& status);

}  // namespace trovo_cli
