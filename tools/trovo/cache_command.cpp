// `trovo cache list|clear`: the stores of decoded logs that decode, export, tree and frames keep.
// list prints one store a line, most recently used first: log path TAB bytes TAB last use (local
// time, YYYY-MM-DDTHH:MM:SS); then a line without tabs with the total against the limit:
// "total: 2 stores, 1234 bytes; limit 5000000 bytes (set in the window)".
#include "commands.hpp"

#include <libtrovo/log_store.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace trovo_cli {
namespace {

std::string local_time(std::filesystem::file_time_type when) {
    const auto system =
        std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(when));
    const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
    std::tm parts{};
    ::localtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
}

}  // namespace

int run_cache(const Arguments& args) {
    if (args.size() != 1 || (args[0] != "list" && args[0] != "clear")) return usage_error();
    const auto folder = trovo::store_folder();
    if (!folder) {
        std::fputs("trovo cache: neither XDG_CACHE_HOME nor HOME is set\n", stderr);
        return 1;
    }
    if (args[0] == "clear") {
        const trovo::StoreTally removed = trovo::clear_stores(*folder);
        std::printf("removed %zu stores (%llu bytes) from %s\n", removed.stores,
                    static_cast<unsigned long long>(removed.bytes), folder->c_str());
        return 0;
    }
    auto stores = trovo::list_stores(*folder);
    std::sort(stores.begin(), stores.end(),
              [](const auto& a, const auto& b) { return a.last_use > b.last_use; });
    std::uint64_t total = 0;
    for (const trovo::StoreSummary& store : stores) {
        std::printf("%s\t%llu\t%s\n", store.log_path.c_str(),
                    static_cast<unsigned long long>(store.bytes),
                    local_time(store.last_use).c_str());
        total += store.bytes;
    }
    const auto window_limit = window_cache_limit();
    const std::uint64_t limit = window_limit.value_or(trovo::default_store_limit(*folder));
    std::printf("total: %zu stores, %llu bytes; limit %llu bytes (%s)\n", stores.size(),
                static_cast<unsigned long long>(total), static_cast<unsigned long long>(limit),
                window_limit
                    ? "set in the window"
                    : "20 % of the free disk space, at most 50 GB, until the window sets it");
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace trovo_cli
