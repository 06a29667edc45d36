// Which reader a log goes to, told from its first bytes and first lines alone: every reader's
// recogniser asked in one fixed order, the decimal dialect first among the text formats.
#pragma once

#include <libtrovo/data_set.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace trovo {

struct Detection {
    std::optional<LogFormat> format;  // none: no reader takes the file
    // Why the file is of that format ("line 3 is a candump -l line after comment lines"), or,
    // without one, the failure text that says why no reader takes it.
    std::string reason;
};

// Looks at the first bytes and at most FirstLines' window of lines, never the whole file (but for
// the decimal dialect's search for the carriage return that ends its header, where the first
// 64 KiB cannot rule it out).
Detection detect_format(std::string_view text);

}  // namespace trovo
