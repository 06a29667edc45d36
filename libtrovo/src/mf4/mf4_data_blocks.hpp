// The data of a data group (or a channel's signal data) as one stream: the DT, SD or DZ blocks
// that a link leads to directly or through DL and HL lists, in order, each inflated on demand.
#pragma once

#include "block_reads.hpp"
#include "zlib_block.hpp"

#include "mf4_blocks.hpp"

#include <support/result.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovo::mf4 {

struct DataPiece {
    std::uint64_t file_offset = 0;  // of its block, for messages
    const char* stored = nullptr;
    std::size_t stored_size = 0;
    std::uint64_t content_size = 0;
    bool deflated = false;
    std::uint32_t transposed_columns = 0;  // 0: not transposed
    std::uint64_t stream_offset = 0;
};

struct DataStream {
    std::vector<DataPiece> pieces;
    std::uint64_t size = 0;
    // A block that runs past the end of the file (not the open last block of an unfinalized file).
    std::optional<std::uint64_t> cut_at;
};

// Collects the blocks from `link`: DT (or SD when `signal_data`) and DZ of that type, through
// DL and HL. An unfinalized file's last block may give length 0: its data runs to the end of the
// file. Fails on a block of another type, a loop of links, or a compression this reader lacks.
support::Result<DataStream> collect_data(const File& file, std::uint64_t link, bool signal_data);

// An unfinalized file may not have updated the length of the data block written last: the one
// of all `streams` that lies last in the file runs on to the end of the file. Returns the stream
// it belongs to, if any.
std::optional<std::size_t> extend_open_block(const File& file, std::vector<DataStream>& streams);

// Reads a stream at any offset, inflating pieces into its own buffers (one reader per thread).
class StreamReader {
public:
    explicit StreamReader(const DataStream& stream) : stream_(stream) {}
    ~StreamReader();
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    support::Result<std::string_view> content(std::size_t piece);
    // n bytes from `at`: a view valid until the next call; nothing when the stream ends first.
    support::Result<std::optional<std::string_view>> read(std::uint64_t at, std::size_t n);
    std::size_t piece_at(std::uint64_t at) const;

private:
    const DataStream& stream_;
    ZlibBlockInflater inflater_;
    RecentBlocks recent_;  // the two pieces inflated last
    std::unique_ptr<char[]> transposed_;
    std::size_t transposed_capacity_ = 0;
    std::string scratch_;
};

}  // namespace trovo::mf4
