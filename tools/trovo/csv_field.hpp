// One CSV field as RFC 4180 writes it.
#pragma once

#include <string>
#include <string_view>

namespace trovo_cli {

// A field with a comma, a quote or a line break is quoted, its quotes doubled; others stay bare.
inline std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

}  // namespace trovo_cli
