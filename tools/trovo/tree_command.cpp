// `trovo tree [FILE.dbc[@CHANNEL]...] LOG [FILTER]`: what the Signals tab shows for a filter, one
// node per line with its node id: messages as label TAB id, their shown signals indented by two
// blanks; identifiers no database describes follow the line "Unknown identifiers".
#include "commands.hpp"
#include "decode_inputs.hpp"

#include <dbc/reader.hpp>
#include <libtrovo/decode.hpp>
#include <trovoplotter/core/tree/tree.hpp>
#include <trovoplotter/core/tree/tree_filter.hpp>

#include <cinttypes>
#include <cstdio>
#include <string>

namespace trovo_cli {

int run_tree(Arguments args) {
    trovo::StoreUse store_use = take_store_use(args);
    // The tree shows names and ids, nothing of the frames' content: no need to read them all.
    store_use.check_arrays = false;
    const trovo::DecodeOptions options = take_decode_options(args);
    const auto inputs = take_inputs(args, options);
    if (!inputs) {
        if (inputs.error().empty()) return usage_error();
        std::fprintf(stderr, "trovo: %s\n", inputs.error().c_str());
        return 1;
    }
    if (inputs->rest.size() > 1) return usage_error();
    int status = 0;
    const auto data = decode_inputs(*inputs, options, store_use, status);
    if (!data) return status;
    const std::string filter = inputs->rest.empty() ? std::string() : inputs->rest[0];

    const auto tree = trovoplotter::build_tree(*data);
    const auto visible = trovoplotter::visible_tree(tree, filter);
    // As the Signals tab shows them: described messages, then the unknown identifiers.
    for (const bool raw : {false, true}) {
        bool heading = raw;
        for (const trovoplotter::VisibleMessage& message : visible) {
            if (message.message->raw != raw) continue;
            if (heading) std::printf("Unknown identifiers\n");
            heading = false;
            std::printf("%s\t0x%" PRIX64 "\n", message.message->label.c_str(),
                        message.message->id.raw());
            for (const trovoplotter::SignalNode* signal : message.signals) {
                std::printf("  %s\t0x%" PRIX64 "\n", signal->name.c_str(), signal->id.raw());
            }
        }
    }
    if (std::fflush(stdout) != 0) {
        std::fputs("trovo tree: writing to standard output failed\n", stderr);
        return 1;
    }
    return 0;
}

}  // namespace trovo_cli
