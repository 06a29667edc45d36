// The blocks of an MDF 4 file: every block starts with "##" and two letters, a length and a count
// of links, followed by the links (file offsets) and the block's own fields, all little-endian.
// Nothing here trusts the file: every offset, length and count is checked against its size.
#pragma once

#include <libtrovo/data_set.hpp>
#include <support/result.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace trovo::mf4 {

inline constexpr std::size_t block_header_size = 24;  // id, reserved, length, link count

template <class T>
T field(const char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// One block as found in the file: its links and the fields after them, both inside the file.
struct Block {
    std::uint64_t offset = 0;
    std::string_view id;       // "DG", "CN", ... (the two letters after "##")
    std::uint64_t length = 0;  // as written; may be 0 in the last data block of an unfinalized file
    std::uint64_t link_count = 0;
    const char* links = nullptr;
    std::string_view data;  // the bytes after the links, up to the block's length or the file's end

    std::uint64_t link(std::uint64_t i) const {
        return i < link_count ? field<std::uint64_t>(links + 8 * i) : 0;
    }
    // A field of the block's data, or 0 where the block is too short to hold it (older versions
    // write fewer fields).
    template <class T>
    T value(std::size_t at) const {
        return at + sizeof(T) <= data.size() ? field<T>(data.data() + at) : T{};
    }
};

// "the channel block at byte 1234"
std::string where(std::string_view id, std::uint64_t offset);

class File {
public:
    explicit File(std::string_view bytes) : bytes_(bytes) {}
    std::string_view bytes() const { return bytes_; }
    std::uint64_t size() const { return bytes_.size(); }

    // The block at `offset`, which must carry `id` (any id when empty). A block whose length runs
    // past the end of the file is cut at it; `cut` says so.
    support::Result<Block> block(std::uint64_t offset, std::string_view id,
                                 bool* cut = nullptr) const;

    // The text of a TX or MD block (up to its first NUL); empty for link 0.
    support::Result<std::string> text(std::uint64_t offset) const;

private:
    std::string_view bytes_;
};

// "MDF     " or "UnFinMF " at byte 0.
bool starts_like_mf4(std::string_view bytes);

struct FileHeader {
    bool unfinalized = false;
    unsigned version = 0;  // 400, 410, 420, ...
    std::uint64_t first_data_group = 0;
    DateTime start_time;          // whole seconds, UTC
    double start_fraction = 0.0;  // the seconds below a whole one, added to every time stamp
};

// The identification block and the header block.
support::Result<FileHeader> read_file_header(const File& file);

}  // namespace trovo::mf4
