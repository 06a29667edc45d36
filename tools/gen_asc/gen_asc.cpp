// gen_asc: writes a deterministic, realistic log for the messages of a DBC file, in the decimal
// ASC dialect or in another tool's log format.
#include "format_writers.hpp"

#include <dbc/reader.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr const char* usage =
    "usage: gen_asc --dbc FILE.dbc (--size BYTES | --duration SECONDS) [--seed N] [--max-rate HZ]\n"
    "               [--format asc-decimal|asc|blf|trc|candump|mf4] [--compression LEVEL] [--fd]\n"
    "               [--unsorted] [--j1939] -o OUT\n"
    "Writes a log of the DBC's messages, by default in the decimal ASC dialect (CR LF line ends);\n"
    "--format names another tool's format (BLF containers and MF4 data blocks are zlib-deflated "
    "at\n"
    "LEVEL, default 6; 0 stores them plain; MF4 is sorted, a data group per record kind, unless\n"
    "--unsorted puts every record in one with record ids). Each message is sent at its Frequency\n"
    "attribute (periods kept within 1 ms..1 s), or at most HZ times a second. Messages of more "
    "than\n"
    "8 bytes, or whose VFrameFormat is StandardCAN_FD or ExtendedCAN_FD, are sent as CAN FD "
    "frames\n"
    "with --fd (not in the decimal dialect, which holds 8 data bytes at most), and left out "
    "without\n"
    "it.\n"
    "--j1939 sends every extended message as a J1939 parameter group from three source addresses\n"
    "(one at another priority); those longer than 8 bytes go in transport protocol sessions (BAM\n"
    "and RTS/CTS, about one in eight broken: a lost or repeated packet, an abort, a stall).\n";

// Accepts the text only if strtod consumes all of it: "1e6" gives 1000000, while "10x" stops at
// the x and an empty string leaves end at text. The comparison with 0 refuses negative numbers and
// NaN. `value` is overwritten even when the result is false.
bool parse_number(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dbc_path, out_path;
    gen_asc::Options options;
    gen_asc::Format format = gen_asc::Format::AscDecimal;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Guards each look at argv[i + 1]; an option that lacks its value matches no branch and
        // ends in the usage text.
        const bool has_value = i + 1 < argc;
        double number = 0;
        if (arg == "--dbc" && has_value) {
            dbc_path = argv[++i];
        } else if (arg == "-o" && has_value) {
            out_path = argv[++i];
        } else if (arg == "--size" && has_value && parse_number(argv[i + 1], number)) {
            // The condition only peeked at the value, so ++i steps over it here. The cast cuts
            // fractions: "0.5" becomes 0, which the check after the loop takes as no size limit.
            options.max_bytes = static_cast<std::uint64_t>(number);
            ++i;
        } else if (arg == "--duration" && has_value && parse_number(argv[i + 1], number)) {
            options.duration = number;
            ++i;
        } else if (arg == "--max-rate" && has_value && parse_number(argv[i + 1], number)) {
            options.max_rate = number;
            ++i;
        } else if (arg == "--format" && has_value && gen_asc::format_named(argv[i + 1])) {
            // The condition has already found this name, so the optional holds a value when it is
            // dereferenced.
            format = *gen_asc::format_named(argv[++i]);
        } else if (arg == "--compression" && has_value && parse_number(argv[i + 1], number) && number <= 9) {
            // Levels end at 9, the highest zlib takes; 6.7 is cut to 6.
            options.compression = static_cast<int>(number);
            ++i;
        } else if (arg == "--unsorted") {
            options.unsorted = true;
        } else if (arg == "--fd") {
            options.fd = true;
        } else if (arg == "--j1939") {
            options.j1939 = true;
        } else if (arg == "--seed" && has_value && parse_number(argv[i + 1], number)) {
            options.seed = static_cast<std::uint64_t>(number);
            ++i;
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    // One limit, size or duration, is enough; with neither, nothing would bound the log.
    if (dbc_path.empty() || out_path.empty() || (options.max_bytes == 0 && options.duration <= 0)) {
        std::fputs(usage, stderr);
        return 2;
    }
    // Tested after the loop so that --fd and --format may come in either order.
    if (options.fd && !gen_asc::holds_fd(format)) {
        std::fputs(
            "gen_asc: --fd needs a format with CAN FD frames (asc, blf, trc or candump): the "
            "decimal\n"
            "dialect holds 8 data bytes a frame at most\n",
            stderr);
        std::fputs(usage, stderr);
        return 2;
    }
    // Read before the output is opened, since "wb" empties an existing file: a DBC that cannot be
    // read leaves an earlier log untouched. Failures from here on return 1, a bad command line
    // returns 2.
    const auto db = dbc::read_file(dbc_path);
    if (!db) {
        std::fprintf(stderr, "gen_asc: %s\n", db.error().c_str());
        return 1;
    }
    // Binary mode keeps line ends and BLF or MF4 bytes as written on platforms that translate
    // text.
    std::FILE* out = std::fopen(out_path.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "gen_asc: cannot write %s\n", out_path.c_str());
        return 1;
    }
    gen_asc::write_log_as(format, *db, options, out);
    // fclose flushes what stdio still buffers, so a full disk may show up only here.
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "gen_asc: cannot write %s\n", out_path.c_str());
        return 1;
    }
    return 0;
}
