// A file that appears complete or not at all: written under a temporary name in its own folder,
// flushed to disk, then renamed over the final name. A crash, a full disk or an abandoned write
// leaves at most a temporary file, never a short file under the final name.
#pragma once

#include <support/result.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>

namespace support {

// Whether commit() waits for the content to reach the disk before the rename.
enum class Flush {
    BeforeRename,  // a crash leaves the old file or the whole new one
    Never,         // for files whose reader checks them against checksums of their own: a crash of
                   // the system (not of the program) may leave a damaged file under the final
                   // name, and flushing a large file would cost more than writing it
};

class AtomicFile {
public:
    // Creates the temporary file beside `path`; check `opened()`.
    explicit AtomicFile(std::filesystem::path path, Flush flush = Flush::BeforeRename);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Removes the temporary file unless it was committed.
    ~AtomicFile();

    // Empty when the temporary file was created; else why not.
    const Status& opened() const { return status_; }
    const std::filesystem::path& temporary_path() const { return temporary_; }

    // Appends bytes; a failure sticks and is returned by every later call and by commit.
    Status write(std::span<const std::byte> bytes);
    // Zero bytes up to the next multiple of `alignment` of the bytes written so far.
    Status pad_to(std::size_t alignment);
    std::size_t written() const { return written_; }
    // The system's error number of the first failure; 0 while there is none.
    int error_number() const { return error_number_; }

    // Flushes the file to disk (unless Flush::Never), renames it to the final name and flushes the
    // folder.
    // `before_rename` runs once the data is on disk, just before the rename.
    Status commit(const std::function<void()>& before_rename = {});

private:
    Status fail_with(const char* what);

    std::filesystem::path path_;
    Flush flush_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    std::size_t written_ = 0;
    bool committed_ = false;
    int error_number_ = 0;
    Status status_ = success();
};

// `bytes` as the whole content of `path`, by an AtomicFile. The failure is the system's reason
// alone
// ("No space left on device"): the caller names the file and what it was saving.
Status write_file_atomically(const std::filesystem::path& path, std::span<const std::byte> bytes);

}  // namespace support
