// Buffered reading of a mapped chunk.
#include "chunk_reader.hpp"

#include <libtrovo/decode_options.hpp>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace trovo {

namespace {
// Small enough to stay in the core's own cache between the copy and the parse.
constexpr std::size_t buffer_bytes = 256 * 1024;
// The first read of a chunk is one page, so that its first lines (a log's header lines, which are
// reported) are parsed as soon as they would be from the mapping.
constexpr std::size_t first_read_bytes = 4096;
}  // namespace

support::Result<std::string_view> ChunkReader::read(std::size_t from, std::size_t wanted) {
    if (fd_ < 0) return chunk_.substr(from);
    const std::size_t usual = buffer_ ? buffer_bytes : first_read_bytes;
    const std::size_t length = std::min(std::max(wanted, usual), chunk_.size() - from);
    if (length > capacity_) {
        capacity_ = std::max(length, buffer_bytes);
        buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    }
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd_, buffer_.get() + done, length - done,
                                  static_cast<off_t>(offset_ + from + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return support::fail(std::string("cannot read the file: ") + std::strerror(errno));
        }
        if (n == 0) return support::fail(std::string(changed_file_reason));  // it is shorter now
        done += static_cast<std::size_t>(n);
    }
    return std::string_view(buffer_.get(), length);
}

}  // namespace trovo
