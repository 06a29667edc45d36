// The command line: DBC files, logs, a session file and "-c"/"--can" INTERFACE, in any order.
#pragma once

#include <support/result.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trovoplotter {

struct CommandLine {
    std::vector<std::string> positional;   // files, told apart by their names' endings
    std::optional<std::string> interface;  // the last "-c"/"--can" wins; one in last place clears it
    bool help = false;
    bool version = false;
    bool default_attributes = false;  // --default-attributes
    bool j1939 = false;               // --j1939: the DBC read as J1939
    bool no_cache = false;  // --no-cache: decoded logs neither read from nor kept in stores
};

// `arguments` includes the program name, which is skipped. Fails on an argument that is not
// valid UTF-8, naming its position, and on a word that starts with '-' but is no option (a
// mistyped option is never taken for a file name); after "--" every word is a file name.
support::Result<CommandLine> parse_command_line(std::span<const std::string_view> arguments);

// The text printed for -h/--help.
std::string usage_text();

}  // namespace trovoplotter
