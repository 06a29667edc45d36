// Placeholder until the command is written.
#include "commands.hpp"

#include <cstdio>

namespace trovo_cli {

int run_dump(const Arguments&) {
    std::fputs("trovo: dump is not available yet\n", stderr);
    return 1;
}

}  // namespace trovo_cli
