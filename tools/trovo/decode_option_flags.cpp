// The flags that decode, export and tree share: how the log is decoded, and whether through the
// store cache (and with which limit).
#include "commands.hpp"

#include <trovoplotter/core/app/window_settings_file.hpp>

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

std::optional<std::uint64_t> window_cache_limit() {
    const auto file = trovoplotter::settings_file();
    return file ? trovoplotter::remembered_cache_limit(*file) : std::nullopt;
}

trovo::StoreUse take_store_use(Arguments& args) {
    if (take_flag(args, no_cache_flag)) return {};
    return {true, window_cache_limit()};
}

trovo::DecodeOptions take_decode_options(Arguments& args) {
    trovo::DecodeOptions options;
    options.reports = &trovo::standard_error_reports();
    if (take_flag(args, default_attributes_flag))
        options.missing_attributes = trovo::MissingAttributes::UseBuiltIns;
    options.j1939 = take_flag(args, j1939_flag);
    return options;
}

}  // namespace trovo_cli
