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

// Where a chunk's text can be read with pread: the open file and the chunk's offset in it. Without
// a file (fd < 0) the text is read where it lies.
struct ChunkFile {
    int fd = -1;
    std::uint64_t offset = 0;
};

class ChunkReader {
public:
    // `chunk` is the mapped text of `file`.
    ChunkReader(std::string_view chunk, const ChunkFile& file) noexcept
        : chunk_(chunk), fd_(file.fd), offset_(file.offset) {}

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
