// Command-line parsing as a pure function, so every rule can be tested without a window.
#include <trovoplotter/core/app/command_line.hpp>

#include <support/utf8.hpp>

namespace trovoplotter {

support::Result<CommandLine> parse_command_line(std::span<const std::string_view> arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (!support::utf8::is_valid(arguments[i])) {
            return support::fail("argument " + std::to_string(i) + " is not valid UTF-8: '" +
                                 support::utf8::to_lossy(arguments[i]) + "'");
        }
    }
    CommandLine line;
    std::size_t i = 1;
    while (i < arguments.size()) {
        const std::string_view argument = arguments[i];
        if (argument == "-c" || argument == "--can") {
            // The next argument is the interface name even when it starts with a dash.
            if (i + 1 < arguments.size()) {
                line.interface = std::string(arguments[i + 1]);
            } else {
                line.interface.reset();
            }
            i += 2;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            line.help = true;
        } else if (argument == "--version") {
            line.version = true;
        } else {
            line.positional.emplace_back(argument);
        }
        ++i;
    }
    return line;
}

std::string usage_text() {
    return "Usage: trovoplotter [FILE.dbc [FILE.asc]] [-c|--can INTERFACE]\n"
           "\n"
           "Plots the signals of a CAN log decoded with a DBC database.\n"
           "\n"
           "  FILE.dbc               the CAN database to load\n"
           "  FILE.asc               a log in the decimal ASC format, decoded and shown at once\n"
           "  -c, --can INTERFACE    capture live from a SocketCAN interface (needs FILE.dbc;\n"
           "                         FILE.asc is then ignored)\n"
           "  -h, --help             print this help and exit\n"
           "      --version          print the version and exit\n";
}

}  // namespace trovoplotter
