// `trovo tree FILE.dbc FILE.asc [FILTER]`: what the Signals tab shows for a filter, one node per
// line with its node id: messages as label TAB id, their shown signals indented by two blanks.
#include "commands.hpp"

#include <dbc/reader.hpp>
#include <libtrovo/decode.hpp>
#include <trovoplotter/core/tree/tree.hpp>
#include <trovoplotter/core/tree/tree_filter.hpp>

#include <cinttypes>
#include <cstdio>
#include <string>

namespace trovo_cli {

int run_tree(Arguments args) {
    const trovo::DecodeOptions options = take_decode_options(args);
    if (args.size() < 2 || args.size() > 3) return usage_error();
    const auto dbc = dbc::read_file(args[0]);
    if (!dbc) {
        std::fprintf(stderr, "trovo: %s\n", dbc.error().c_str());
        return 1;
    }
    const auto data = trovo::decode(args[1], *dbc, options);
    if (!data) {
        std::fprintf(stderr, "trovo: %s\n", data.error().c_str());
        return 1;
    }
    const std::string filter = args.size() == 3 ? args[2] : std::string();

    const auto tree = trovoplotter::build_tree(*dbc, *data);
    for (const trovoplotter::VisibleMessage& message : trovoplotter::visible_tree(tree, filter)) {
        std::printf("%s\t0x%" PRIX64 "\n", message.message->label.c_str(), message.message->id.raw());
        for (const trovoplotter::SignalNode* signal : message.signals) {
            std::printf("  %s\t0x%" PRIX64 "\n", signal->name.c_str(), signal->id.raw());
        }
    }
    if (std::fflush(stdout) != 0) {
        std::fputs("trovo tree: writing to standard output failed\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace trovo_cli
