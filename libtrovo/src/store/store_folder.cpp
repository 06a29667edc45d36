// Where stores live and what the folder holds: one file per log and decode settings, named by a
// hash of both.
#include "store/byte_codec.hpp"
#include "store/file_reads.hpp"
#include "store/folder_entries.hpp"
#include "store/store_layout.hpp"

#include <libtrovo/log_store.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace trovo {
namespace {

// Names store files and finds them again. store_folder chooses the folder and store_path the file
// name within it; folder_entries scans the folder and sorts its files by name into stores and old
// leftovers, and listing, tallying and clearing work from that scan. Scan errors are not reported,
// so a missing folder simply looks empty. A store is recognised by its extension alone; its
// content is looked at only when list_stores wants the log path.
bool is_store(const std::filesystem::path& file) { return file.extension() == store::extension; }

// A temporary file a writer left behind (see support/atomic_file.hpp).
bool is_leftover(const std::filesystem::path& file) {
    // Both the leading dot and the marker are required: ".ab.trovostore.tmp.7" is a leftover,
    // "ab.trovostore" is not. The first is no store either, as its extension is ".7".
    const std::string name = file.filename().string();
    std::string marker(store::extension);
    marker += ".tmp.";
    return !name.empty() && name.front() == '.' && name.find(marker) != std::string::npos;
}

// The log path a store's header names; empty when it has none.
std::string log_path_of(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::vector<std::byte> header(store::header_size);
    std::string path;
    if (store::read_exactly(fd, header, 0) &&
        std::memcmp(header.data(), store::magic.data(), store::magic.size()) == 0) {
        // The path's offset and length start at byte 48, after the magic (8), version and size (4
        // each) and four fields of 8 bytes. A change to the header's layout has to be followed
        // here.
        store::ByteReader in{std::span(header).subspan(48)};
        const auto offset = in.number<std::uint64_t>();
        const auto length = in.number<std::uint64_t>();
        // No checksum has been verified at this point, so the limit of 65,536 bytes keeps a
        // damaged length from asking for a huge string.
        if (length <= 1 << 16) {
            path.resize(static_cast<std::size_t>(length));
            if (!store::read_exactly(fd, std::as_writable_bytes(std::span(path)), offset))
                path.clear();
        }
    }
    ::close(fd);
    return path;
}

}  // namespace

std::optional<std::filesystem::path> store_folder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A relative value is passed over, since the folder would then change with the working
    // directory.
    if (cache != nullptr && *cache == '/') return std::filesystem::path(cache) / "trovoplotter";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return std::filesystem::path(home) / ".cache" / "trovoplotter";
    return std::nullopt;
}

std::filesystem::path store_path(const std::filesystem::path& folder, const std::string& log_path,
                                 std::uint64_t fingerprint) {
    // The fingerprint is part of the name, so one log decoded with different settings gets a file
    // for each and neither replaces the other.
    store::ByteWriter named;
    named.text(log_path);
    named.number(fingerprint);
    // Sixteen hex digits and the closing zero. Padding keeps names equally long: a hash of 0x2a
    // gives 000000000000002a.
    char name[17];
    std::snprintf(name, sizeof name, "%016llx",
                  static_cast<unsigned long long>(content_hash(named.bytes())));
    std::string file = name;
    file += store::extension;
    return folder / file;
}

namespace store {

FolderEntries folder_entries(const std::filesystem::path& folder) {
    FolderEntries entries;
    // A younger temporary file may belong to a writer still at work, so only those last written
    // before this moment count as stale.
    const auto stale_before = std::filesystem::file_time_type::clock::now() - leftover_age;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error)) continue;
        if (is_store(entry.path())) {
            StoreSummary summary;
            summary.store = entry.path();
            summary.bytes = entry.file_size(error);
            summary.last_use = entry.last_write_time(error);
            entries.stores.push_back(std::move(summary));
        } else if (is_leftover(entry.path()) && entry.last_write_time(error) < stale_before) {
            entries.stale_leftovers.push_back(entry.path());
        }
    }
    return entries;
}

void remove_leftovers(const FolderEntries& entries) {
    std::error_code error;
    for (const auto& file : entries.stale_leftovers) std::filesystem::remove(file, error);
}

void remove_store(const StoreSummary& store, StoreTally& removed) {
    std::error_code error;
    // remove also returns false when the file was already gone, so the tally holds just what this
    // call deleted.
    if (!std::filesystem::remove(store.store, error)) return;
    ++removed.stores;
    removed.bytes += store.bytes;
}

}  // namespace store

std::vector<StoreSummary> list_stores(const std::filesystem::path& folder) {
    std::vector<StoreSummary> stores = store::folder_entries(folder).stores;
    for (StoreSummary& summary : stores) summary.log_path = log_path_of(summary.store);
    return stores;
}

StoreTally tally_stores(const std::filesystem::path& folder) {
    StoreTally tally;
    for (const StoreSummary& summary : store::folder_entries(folder).stores) {
        ++tally.stores;
        tally.bytes += summary.bytes;
    }
    return tally;
}

StoreTally clear_stores(const std::filesystem::path& folder) {
    const store::FolderEntries entries = store::folder_entries(folder);
    // Leftovers go too but do not show in the returned tally, which counts stores alone.
    store::remove_leftovers(entries);
    StoreTally removed;
    for (const StoreSummary& summary : entries.stores) store::remove_store(summary, removed);
    return removed;
}

}  // namespace trovo
