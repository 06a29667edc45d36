// The flags that decode, export and tree share: how the log is decoded, and whether through the
// store cache.
#include "commands.hpp"

#include <algorithm>

namespace trovo_cli {

namespace {

// Whether the flag stood among the arguments; it is removed wherever it stood.
bool take_flag(Arguments& args, std::string_view flag) {
    const auto removed = std::remove(args.begin(), args.end(), flag);
    const bool present = removed != args.end();
    args.erase(removed, args.end());
    return present;
}

}  // namespace

bool take_no_cache_flag(Arguments& args) { return take_flag(args, no_cache_flag); }

trovo::DecodeOptions take_decode_options(Arguments& args) {
    trovo::DecodeOptions options;
    options.reports = &trovo::standard_error_reports();
    if (take_flag(args, default_attributes_flag))
        options.missing_attributes = trovo::MissingAttributes::UseBuiltIns;
    options.j1939 = take_flag(args, j1939_flag);
    return options;
}

}  // namespace trovo_cli
