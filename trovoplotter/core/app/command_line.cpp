// Command-line parsing as a pure function, so every rule can be tested without a window.
#include <trovoplotter/core/app/command_line.hpp>

#include <support/utf8.hpp>

namespace trovoplotter {

// Works in two passes: all words are checked for UTF-8 first, so a bad one fails the call whatever
// the options say, and only then are they interpreted.
support::Result<CommandLine> parse_command_line(std::span<const std::string_view> arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (!support::utf8::is_valid(arguments[i])) {
            // The program name is position 0, so the user's first word is argument 1. The lossy
            // copy keeps the error text itself valid UTF-8.
            return support::fail("argument " + std::to_string(i) + " is not valid UTF-8: '" +
                                 support::utf8::to_lossy(arguments[i]) + "'");
        }
    }
    CommandLine line;
    bool options_ended = false;
    std::size_t i = 1;
    while (i < arguments.size()) {
        const std::string_view argument = arguments[i];
        // After the first "--" even a second one is taken as a file name. Before it, a lone "-"
        // counts as an unknown option.
        if (options_ended || !argument.starts_with('-')) {
            line.positional.emplace_back(argument);
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "-c" || argument == "--can") {
            // The next argument is the interface name even when it starts with a dash.
            if (i + 1 < arguments.size()) {
                // Overwrites any earlier choice, and takes even "--" as a name without ending the
                // options.
                line.interface = std::string(arguments[i + 1]);
            } else {
                // With "-c can0 -c" the earlier can0 is dropped and no interface remains.
                line.interface.reset();
            }
            // Skips the option and its name together, hence the continue past the single step
            // below. With the name absent this runs beyond the end, which the loop condition
            // handles.
            i += 2;
            continue;
        } else if (argument == "-h" || argument == "--help") {
            // Parsing goes on, so an unknown option after --help still fails the call.
            line.help = true;
        } else if (argument == "--version") {
            line.version = true;
        } else if (argument == "--default-attributes") {
            line.default_attributes = true;
        } else if (argument == "--j1939") {
            line.j1939 = true;
        } else if (argument == "--no-cache") {
            line.no_cache = true;
        } else {
            return support::fail("unknown option '" + std::string(argument) + "'");
        }
        ++i;
    }
    return line;
}

std::string usage_text() {
    // Written by hand, separately from the parser: an option added or changed above has to be
    // changed here too.
    return "Usage: trovoplotter [OPTIONS] [--] [FILE.dbc...] [LOG...] [SESSION.trovo]\n"
           "\n"
           "Plots the signals of a CAN log decoded with a DBC database.\n"
           "\n"
           "  FILE.dbc               a CAN database to load\n"
           "  LOG                    a log (ASC, BLF, MF4, PEAK trace or candump), listed; the\n"
           "                         last one named is decoded and shown\n"
           "  SESSION.trovo          a saved session, restored first; the other files are added\n"
           "                         to it\n"
           "  -c, --can INTERFACE    capture live from a SocketCAN interface (needs FILE.dbc;\n"
           "                         LOG is then ignored)\n"
           "      --default-attributes\n"
           "                         decode with built-in defaults for the attributes the DBC\n"
           "                         lacks (Frequency 0, tv_shift 0, tv_scale 1,\n"
           "                         tv_decimal_places 0)\n"
           "      --j1939            read every extended message of the DBC as a J1939\n"
           "                         parameter group (\"Read as J1939\" in the Files tab)\n"
           "      --no-cache         decode every log afresh, neither reading nor keeping a\n"
           "                         decoded store of it in the cache folder\n"
           "  -h, --help             print this help and exit\n"
           "      --version          print the version and exit\n"
           "  --                     every later word is a file name\n";
}

}  // namespace trovoplotter
