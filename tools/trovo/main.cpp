// Entry of the trovo companion: picks the subcommand.
#include "commands.hpp"

#include <cstdio>
#include <string>
#include <string_view>

namespace trovo_cli {

namespace {
// Turns the first argument into a call of one run_ function and passes that function's return
// value on as the exit status of the process. The remaining arguments travel along unparsed, so
// each command checks its own options and operands. The help text is shared: a help request prints
// it to stdout with status 0, while usage errors, found here or inside a command such as
// run_frames, print it to stderr with status 2.
constexpr std::string_view usage_text =
    "usage: trovo COMMAND ARGS...\n"
    "\n"
    "commands:\n"
    "  dump FILE.dbc                       print the parsed database as JSON\n"
    "  decode [DB...] LOG                  decode a log and print a JSON summary\n"
    "  export [DB...] LOG SIGNAL...        print signal series as CSV (SIGNAL is Message.Signal,\n"
    "                                      or Message.Signal:dt / Message:dt for its frame\n"
    "                                      delay; a J1939 message from several sources:\n"
    "                                      Message@0x21.Signal; a message of one channel:\n"
    "                                      Message@ch2.Signal; an identifier no database\n"
    "                                      describes by its bytes: 0x1A0.B3)\n"
    "  tree [DB...] LOG [FILTER]           print the signal tree for a filter\n"
    "  frames LOG [ID...]                  print every frame of a log as CSV in time order, no\n"
    "                                      DBC needed: time,channel,id,flags,length,data with\n"
    "                                      the time in seconds as stored, id in hex (3 digits,\n"
    "                                      extended 8 and a trailing x: 18FEF100x), flags FD,\n"
    "                                      BRS and ESI, length in bytes, data in hex; an error\n"
    "                                      frame is a line of its own with id 'error'. IDs (hex,\n"
    "                                      0x optional; extended: a trailing x or above 7FF)\n"
    "                                      keep only their frames, without error frames\n"
    "  cache list                          list the stores of decoded logs: log path, bytes,\n"
    "                                      last use; then their total and the cache's limit\n"
    "  cache clear                         remove every store of decoded logs\n"
    "\n"
    "  DB is FILE.dbc, or FILE.dbc@CHANNEL for a database of one bus channel; with several the\n"
    "  first that describes an identifier names it; with none every identifier shows its bytes\n"
    "\n"
    "options:\n"
    "  --default-attributes                decode, export, tree: where the DBC has no default\n"
    "                                      value for Frequency, tv_shift, tv_scale or\n"
    "                                      tv_decimal_places, use 0, 0, 1 and 0 (may stand\n"
    "                                      anywhere after the command)\n"
    "  --no-cache                          decode, export, tree, frames: decode the log even when\n"
    "                                      a store of it is kept, and keep none (stores live in\n"
    "                                      $XDG_CACHE_HOME/trovoplotter, else\n"
    "                                      ~/.cache/trovoplotter; writing one removes the least\n"
    "                                      recently used beyond the limit the window keeps, by\n"
    "                                      default 20 % of the free disk space, at most 50 GB)\n"
    "  -h, --help                          show this text\n"
    "  --version                           show the version\n";
}  // namespace

// Commands return this result directly, so the printing and the status stay the same wherever the
// error is found. fputs needs a terminating null, which a string_view does not promise in general;
// it holds here because usage_text views a whole string literal.
int usage_error() {
    std::fputs(usage_text.data(), stderr);
    return 2;
}

}  // namespace trovo_cli

int main(int argc, char** argv) {
    using namespace trovo_cli;
    // Must come before argv[1] is read and the range from argv + 2 is formed: with argc below 2
    // that range would start past its end.
    if (argc < 2) return usage_error();
    const std::string command = argv[1];
    // Program and command names are left out: `trovo frames a.asc 123` has argc 4 and gives
    // {"a.asc", "123"}, so args[0] in run_frames is the log. With argc 2 the list is empty.
    const Arguments rest(argv + 2, argv + argc);
    // Recognized only in first place; after a command name, -h is handed to that command like any
    // other argument.
    if (command == "-h" || command == "--help") {
        std::fputs(usage_text.data(), stdout);
        return 0;
    }
    if (command == "--version") {
        std::printf("trovo %s\n", TROVO_VERSION);
        return 0;
    }
    // Names match exactly, including case. A new command needs a branch here and an entry in
    // usage_text.
    if (command == "dump") return run_dump(rest);
    if (command == "decode") return run_decode(rest);
    if (command == "export") return run_export(rest);
    if (command == "tree") return run_tree(rest);
    if (command == "frames") return run_frames(rest);
    if (command == "cache") return run_cache(rest);
    // An unknown command ends like a missing one, with status 2.
    return usage_error();
}
