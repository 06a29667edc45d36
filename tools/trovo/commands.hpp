// The subcommands of the trovo companion. Each takes the arguments after its name and returns
// the process exit status: 0 success, 1 failure (message on standard error), 2 bad usage.
#pragma once

#include <libtrovo/decode_options.hpp>

#include <string>
#include <vector>

namespace trovo_cli {

using Arguments = std::vector<std::string>;

int run_dump(const Arguments& args);
int run_decode(const Arguments& args);
int run_export(const Arguments& args);
int run_tree(const Arguments& args);

// Prints the usage text on standard error (bad usage) and returns 2.
int usage_error();

// How the commands decode: the lines the decoder skips are reported on standard error.
inline trovo::DecodeOptions decode_options() { return {.reports = &trovo::standard_error_reports()}; }

}  // namespace trovo_cli
