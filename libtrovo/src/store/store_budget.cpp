// Keeping the store folder within its size limit: the least recently used stores go first.
#include "store/folder_entries.hpp"

#include <libtrovo/log_store.hpp>

#include <algorithm>
#include <system_error>
#include <tuple>

namespace trovo {

StoreTally trim_stores(const std::filesystem::path& folder, std::uint64_t limit_bytes,
                       const std::filesystem::path& keep) {
    store::FolderEntries entries = store::folder_entries(folder);
    store::remove_leftovers(entries);
    std::uint64_t total = 0;
    for (const StoreSummary& summary : entries.stores) total += summary.bytes;
    // The name breaks ties, so that stores used within one clock tick go in a fixed order.
    std::sort(entries.stores.begin(), entries.stores.end(), [](const auto& a, const auto& b) {
        return std::tie(a.last_use, a.store) < std::tie(b.last_use, b.store);
    });
    const std::filesystem::path kept = keep.lexically_normal();
    StoreTally removed;
    for (const StoreSummary& summary : entries.stores) {
        if (total <= limit_bytes) break;
        if (summary.store.lexically_normal() == kept) continue;
        store::remove_store(summary, removed);
        // Gone also when another process removed it first.
        std::error_code error;
        if (!std::filesystem::exists(summary.store, error) && !error) total -= summary.bytes;
    }
    return removed;
}

std::uint64_t default_store_limit(const std::filesystem::path& folder) {
    constexpr std::uint64_t ceiling = 50'000'000'000;
    constexpr std::uint64_t unknown_space = 5'000'000'000;
    // At first start the folder does not exist yet; the disk it will be on does.
    std::filesystem::path existing = folder;
    std::error_code error;
    while (!existing.empty() && !std::filesystem::exists(existing, error)) {
        if (existing == existing.parent_path()) break;
        existing = existing.parent_path();
    }
    const std::filesystem::space_info space = std::filesystem::space(existing, error);
    if (error || space.available == static_cast<std::uintmax_t>(-1)) return unknown_space;
    return std::min<std::uint64_t>(space.available / 5, ceiling);
}

}  // namespace trovo
