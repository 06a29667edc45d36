// A decode worker's chunk of a mapped log, read through a buffer of its own with pread. Faulting
// the pages of a mapping in costs more than parsing them where the page tables are kept by a
// hypervisor; pread copies the same pages out of the page cache without touching page tables.
// The mapping stays the reference: the buffer holds its bytes, and whatever a caller cannot
// decide from the buffer it reads from the mapping.
#pragma once

#include <support/result.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace trovo {

class ChunkReader {
public:
    // `chunk` is the mapped text, found at `offset` in the file open as `fd`. Without a file
    // (fd < 0) the chunk is read in place.
    ChunkReader(std::string_view chunk, int fd, std::uint64_t offset) noexcept
        : chunk_(chunk), fd_(fd), offset_(offset) {}

    // The chunk from `from` on as far as the buffer holds it: at least `wanted` bytes, or to the
    // chunk's end. Fails when the file no longer holds all of the chunk, or cannot be read.
    support::Result<std::string_view> read(std::size_t from, std::size_t wanted);

private:
    std::string_view chunk_;
    int fd_;
    std::uint64_t offset_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
};

}  // namespace trovo
