// A decoded log kept on disk, so that opening the log again reads it back instead of decoding it.
//
// A store is valid for one log file as it was (path, size, modification time and a hash of its
// first and last 64 KiB) decoded with one set of databases and options (the fingerprint). Reading
// gives the whole data set or the reason the store cannot stand for the log, never a part.
//
// File layout, format version 3 (2 aligned every array to 64 bytes, 1 also had no reports among
// the small fields). Every number is
// little-endian; offsets count from the start of the file.
//
//   header, 128 bytes
//     0  magic "TROVOSTR"            8 bytes
//     8  format version               u32
//    12  header size (128)            u32
//    16  fingerprint                  u64   decode options and databases
//    24  log size                     u64
//    32  log modification time        i64   nanoseconds since the epoch
//    40  log edges hash               u64   first and last 64 KiB of the log
//    48  log path offset, length      u64, u64
//    64  index offset, key count      u64, u64
//    80  small section offset, size   u64, u64
//    96  data offset, size            u64, u64
//   112  data checksum                u64   over the frame and payload arrays, in index order
//   120  head checksum                u64   over bytes 0..120, the path, the index and the small
//                                           section
//   log path                          UTF-8 bytes of the log's absolute path
//   index, 40 bytes per message key, keys ascending
//     key u64, frames offset u64, frame count u64, payload offset u64, payload size u64
//   small section                     everything else the data set holds: metadata per key,
//                                     error frames, notes, unknown ids, times, counts (see
//                                     store/small_section.cpp)
//   data, from a 4 KiB boundary       per key its CanFrame array (24 bytes a frame, as in
//                                     memory), then its payload bytes; an array of 64 KiB or more
//                                     starts on a 4 KiB boundary, so that it is mapped in place,
//                                     a shorter one on a 64-byte boundary.
//
// A store is written under a temporary name in its folder and renamed when complete: a failed or
// abandoned write never leaves a store under its final name. It is not flushed to disk first
// (that would cost about what the decode costs): a system crash may leave a store damaged, which
// the checksums catch.
#pragma once

#include <libtrovo/data_set.hpp>
#include <libtrovo/decode_options.hpp>
#include <support/result.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace trovo {

inline constexpr std::uint32_t store_format_version = 3;

// A log file as it is on disk now.
struct LogIdentity {
    std::string path;  // absolute
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::uint64_t edges_hash = 0;  // its first and last 64 KiB

    bool operator==(const LogIdentity&) const = default;
};

support::Result<LogIdentity> identify_log(const std::filesystem::path& log);

// One database a log is decoded with, as the fingerprint sees it.
struct DatabaseIdentity {
    std::uint64_t content_hash = 0;  // of the database file's bytes
    std::string name;                // its file name, which the metadata quotes
    std::optional<std::uint8_t> channel;
    MissingAttributes missing_attributes = MissingAttributes::Fail;
    bool j1939 = false;
};

// A 64-bit hash of bytes (not cryptographic: it tells content apart, it does not defend it).
std::uint64_t content_hash(std::span<const std::byte> bytes);
support::Result<std::uint64_t> file_content_hash(const std::filesystem::path& file);

// What a store's content depends on besides the log: the databases in order, and the options.
std::uint64_t decode_fingerprint(std::span<const DatabaseIdentity> databases,
                                 const DecodeOptions& options);

// Why a store was not read.
enum class StoreProblem {
    Unreadable,     // missing, or cannot be opened or read
    Damaged,        // cut short, or a checksum or a field does not hold
    OtherFormat,    // not a store, or another format version
    OtherLog,       // written for another log path
    LogChanged,     // the log's size, time or content changed since
    OtherSettings,  // other databases or decode options
};

struct StoreRejection {
    StoreProblem problem = StoreProblem::Unreadable;
    std::string reason;  // says what, for the user
};

using StoreRead = std::variant<DataSet, StoreRejection>;

// When the frame and payload arrays are checked against the store's checksum. The header, index
// and metadata are always checked; the arrays are most of the store, and reading them all would
// undo what mapping them saves.
enum class ArrayCheck {
    OnRead,    // before read_store returns: damage refuses the store
    ByCaller,  // by arrays_intact(), when the caller chooses (after showing the data set)
};

// The long arrays of the data set are private mappings of the store: read-only as far as the file
// is concerned, paged in when read. Removing or replacing the store file leaves them valid.
StoreRead read_store(const std::filesystem::path& store, const LogIdentity& expected,
                     std::uint64_t fingerprint, ArrayCheck check = ArrayCheck::OnRead);

// Whether the arrays of a data set read from a store are as they were written (reads them all);
// true for a data set that was not read from a store.
bool arrays_intact(const DataSet& data);

// `before_rename` runs when the complete store is on disk under its temporary name (for tests).
support::Status write_store(const DataSet& data, const LogIdentity& log, std::uint64_t fingerprint,
                            const std::filesystem::path& store,
                            const std::function<void()>& before_rename = {});

// $XDG_CACHE_HOME/trovoplotter, else ~/.cache/trovoplotter; none without either variable.
std::optional<std::filesystem::path> store_folder();

// The store of `log_path` (absolute) decoded under `fingerprint`, inside `folder`.
std::filesystem::path store_path(const std::filesystem::path& folder, const std::string& log_path,
                                 std::uint64_t fingerprint);

// A store in the folder, from its header alone.
struct StoreSummary {
    std::filesystem::path store;
    std::string log_path;  // empty when the header cannot be read
    std::uint64_t bytes = 0;
    std::filesystem::file_time_type last_use;  // written, or last read as valid
};

std::vector<StoreSummary> list_stores(const std::filesystem::path& folder);

// How many stores and how many bytes: what a folder holds, or what was removed from it.
struct StoreTally {
    std::size_t stores = 0;
    std::uint64_t bytes = 0;

    bool operator==(const StoreTally&) const = default;
};

StoreTally tally_stores(const std::filesystem::path& folder);

// A temporary file this old is taken for a write that crashed; a younger one may be a write under
// way, in this process or another, and is left alone.
inline constexpr std::chrono::hours leftover_age{1};

// Removes every store of the folder, and the temporary files older than `leftover_age`; the tally
// counts the stores.
StoreTally clear_stores(const std::filesystem::path& folder);

// Removes stores least recently used first until the folder's stores add up to at most
// `limit_bytes`, never `keep` (the store just written: when it alone is over the limit, it stays
// and every other goes, as the log it holds is the one the user works on); temporary files older
// than `leftover_age` go too. A store another process is reading can go: its mapping stays valid.
StoreTally trim_stores(const std::filesystem::path& folder, std::uint64_t limit_bytes,
                       const std::filesystem::path& keep);

// The limit a cache folder starts with: 20 % of the space free for the user on the disk holding it
// (the folder, or its nearest existing parent), at most 50 GB (decimal: 50 * 10^9 bytes); 5 GB when
// the free space cannot be read.
std::uint64_t default_store_limit(const std::filesystem::path& folder);

}  // namespace trovo
