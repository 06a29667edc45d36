// The files of a store folder as listing, clearing and trimming see them: stores, and temporary
// files that writes left behind.
#pragma once

#include <libtrovo/log_store.hpp>

#include <filesystem>
#include <span>
#include <vector>

namespace trovo::store {

struct FolderEntries {
    std::vector<StoreSummary> stores;  // without their log paths, which cost a read each
    std::vector<std::filesystem::path> stale_leftovers;  // older than leftover_age
};

// Empty when the folder is missing or unreadable.
FolderEntries folder_entries(const std::filesystem::path& folder);

// Removes the stale leftovers; a file another process removed first is not an error.
void remove_leftovers(const FolderEntries& entries);

// Removes one store, adding it to `removed` when it was there to remove.
void remove_store(const StoreSummary& store, StoreTally& removed);

}  // namespace trovo::store
