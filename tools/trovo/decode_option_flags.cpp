// The flags that decode, export and tree share: how the log is decoded.
#include "commands.hpp"

#include <algorithm>

namespace trovo_cli {

trovo::DecodeOptions take_decode_options(Arguments& args) {
    trovo::DecodeOptions options;
    options.reports = &trovo::standard_error_reports();
    const auto removed = std::remove(args.begin(), args.end(), default_attributes_flag);
    if (removed != args.end()) options.missing_attributes = trovo::MissingAttributes::UseBuiltIns;
    args.erase(removed, args.end());
    return options;
}

}  // namespace trovo_cli
