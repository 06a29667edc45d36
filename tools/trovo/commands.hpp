// The subcommands of the trovo companion. Each takes the arguments after its name and returns
// the process exit status: 0 success, 1 failure (message on standard error), 2 bad usage.
#pragma once

#include <libtrovo/decode_options.hpp>
#include <libtrovo/stored_decode.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovo_cli {

using Arguments = std::vector<std::string>;

// Where the DBC lacks a default for one of the four attributes decoding needs, take the
// built-in one instead of failing.
inline constexpr std::string_view default_attributes_flag = "--default-attributes";
// Read every extended message of the DBC as a J1939 parameter group, also where it is not marked
// so.
inline constexpr std::string_view j1939_flag = "--j1939";

// Decode, export, tree and frames neither read nor write the store cache.
inline constexpr std::string_view no_cache_flag = "--no-cache";

// Removes the decode flags from the arguments, wherever they stand, and returns what they ask; the
// lines the decoder skips are reported on standard error.
trovo::DecodeOptions take_decode_options(Arguments& args);
// The cache limit the window keeps in its settings, so that both trim the cache alike; none before
// the window's first start, when the default rule applies.
std::optional<std::uint64_t> window_cache_limit();
// Removes --no-cache wherever it stands: the store cache is used unless it stood there, with the
// window's limit.
trovo::StoreUse take_store_use(Arguments& args);

int run_dump(const Arguments& args);
int run_decode(Arguments args);
int run_export(Arguments args);
int run_tree(Arguments args);
int run_frames(Arguments args);
int run_cache(const Arguments& args);

// Prints the usage text on standard error (bad usage) and returns 2.
int usage_error();

}  // namespace trovo_cli
