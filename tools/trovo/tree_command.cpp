// Placeholder until the command is written.
#include "commands.hpp"

#include <cstdio>

namespace trovo_cli {

int run_tree(const Arguments&) {
    std::fputs("trovo: tree is not available yet\n", stderr);
    return 1;
}

}  // namespace trovo_cli
