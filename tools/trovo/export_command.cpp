// Placeholder until the command is written.
#include "commands.hpp"

#include <cstdio>

namespace trovo_cli {

int run_export(const Arguments&) {
    std::fputs("trovo: export is not available yet\n", stderr);
    return 1;
}

}  // namespace trovo_cli
