// Data lists and compressed blocks. DZ blocks hold a zlib stream of their original block's data,
// optionally transposed first (column-wise bytes of fixed-size records) to compress better.
#include "mf4_data_blocks.hpp"

#include <algorithm>
#include <unordered_set>

namespace trovo::mf4 {

namespace {

// Works in two phases: the links are walked first to note where each block's bytes lie, and the
// bytes are read later on demand. Collector builds the list of pieces and gives each its offset in
// the joined stream without inflating anything. StreamReader turns a stream offset into a piece
// and a position within it, and inflates that piece when it is asked for. extend_open_block
// changes the sizes that reading relies on, so it belongs between the two. Pieces point into the
// file's bytes, so the File must outlive the streams.
constexpr std::uint8_t zip_deflate = 0, zip_transposed_deflate = 1;
constexpr std::size_t dz_fields = 24;  // original type, zip type, reserved, parameter, two lengths
// What one block may inflate to: loggers write a few MiB at most.
constexpr std::uint64_t max_inflated = 1u << 30;

class Collector {
public:
    Collector(const File& file, bool signal_data) : file_(file), kind_(signal_data ? "SD" : "DT") {}

    // Adds whatever the link leads to, calling itself through HL and DL blocks, and returns a
    // message on failure or nothing on success. Pieces are appended in the order they are visited,
    // which is what makes the stream's order right. A link of 0 adds nothing and is no error.
    std::optional<std::string> follow(std::uint64_t link, unsigned depth) {
        if (link == 0) return std::nullopt;
        // Only nesting counts: HL to DL to DT reaches depth 2, while further lists chained behind
        // a DL stay at its depth.
        if (depth > 4) return where("DL", link) + " is nested too deeply";
        if (!seen_.insert(link).second)
            return "the data block at byte " + std::to_string(link) + " is linked to twice";
        // Each block needs at least a header's room, so more distinct links than that must
        // overlap. This bounds the work on a damaged file.
        if (seen_.size() > file_.size() / block_header_size) return "too many data blocks";
        bool cut = false;
        auto b = file_.block(link, "", &cut);
        if (!b) return b.error();
        if (b->id == kind_) {
            DataPiece p;
            p.file_offset = link;
            p.stored = b->data.data();
            p.stored_size = b->data.size();
            p.content_size = p.stored_size;
            // A cut DT or SD block is still added and only noted here, unlike a cut DZ block,
            // which fails.
            if (cut) out_.cut_at = link;
            return add(p);
        }
        if (b->id == "DZ") return dz(*b, cut);
        if (b->id == "HL") return follow(b->link(0), depth + 1);
        if (b->id == "DL") return list(*b, depth);
        return "no " + std::string(kind_ == "DT" ? "data" : "signal data") + " block at byte " +
               std::to_string(link) + " but a ##" + std::string(b->id) + " block";
    }

    DataStream take() { return std::move(out_); }

private:
    std::optional<std::string> add(DataPiece p) {
        // The offset is the total so far, taken before this piece is counted; piece_at relies on
        // these offsets never falling.
        p.stream_offset = out_.size;
        out_.size += p.content_size;
        out_.pieces.push_back(p);  // an empty one too: an unfinalized file may extend it
        return std::nullopt;
    }

    std::optional<std::string> dz(const Block& b, bool cut) {
        if (cut || b.data.size() < dz_fields)
            return where("DZ", b.offset) + " is cut off by the end of the file";
        const std::string_view original = b.data.substr(0, 2);
        const auto zip = b.value<std::uint8_t>(2);
        if (original != kind_) {
            return where("DZ", b.offset) + " holds a ##" + std::string(original) +
                   " block where ##" + std::string(kind_) + " belongs";
        }
        if (zip != zip_deflate && zip != zip_transposed_deflate) {
            const char* name = zip == 2 || zip == 3   ? "Zstandard"
                               : zip == 4 || zip == 5 ? "LZ4"
                                                      : "an unknown method";
            return where("DZ", b.offset) + " is compressed with " + name + " (method " +
                   std::to_string(zip) + "); this reader inflates only deflate";
        }
        DataPiece p;
        p.file_offset = b.offset;
        p.deflated = true;
        // A column count of 0 makes content skip the transposing step.
        p.transposed_columns = zip == zip_transposed_deflate ? b.value<std::uint32_t>(4) : 0;
        p.content_size = b.value<std::uint64_t>(8);
        const std::uint64_t stored = b.value<std::uint64_t>(16);
        // Must come before the ratio test: it bounds stored by the block's size, which keeps
        // stored * 1032 from overflowing.
        if (stored > b.data.size() - dz_fields)
            return where("DZ", b.offset) + " claims more compressed bytes than it holds";
        // Deflate shrinks by at most about 1032:1.
        if (p.content_size > max_inflated || p.content_size > stored * 1032 + 64) {
            return where("DZ", b.offset) + " claims to inflate to " +
                   std::to_string(p.content_size) + " bytes";
        }
        p.stored = b.data.data() + dz_fields;
        p.stored_size = static_cast<std::size_t>(stored);
        return add(p);
    }

    std::optional<std::string> list(const Block& first, unsigned depth) {
        const Block* b = &first;
        Block next;
        for (;;) {
            const auto count = b->value<std::uint32_t>(4);
            // Link 0 leads to the next list, so 5 links leave room for 4 blocks. The min keeps a
            // link count of 0 from wrapping around.
            if (count > b->link_count - std::min<std::uint64_t>(b->link_count, 1)) {
                return where("DL", b->offset) + " lists " + std::to_string(count) +
                       " blocks but links fewer";
            }
            for (std::uint32_t i = 0; i < count; ++i) {
                if (auto failure = follow(b->link(1 + i), depth + 1)) return failure;
            }
            const std::uint64_t after = b->link(0);
            if (after == 0) return std::nullopt;
            // The next list is read here and not through follow, so it has to be entered in seen_
            // by hand to stop a loop of lists.
            if (!seen_.insert(after).second) return where("DL", after) + " is linked to twice";
            auto read = file_.block(after, "DL");
            if (!read) return read.error();
            // Copied out because read ends with this pass of the loop while b is used in the next.
            next = *read;
            b = &next;
        }
    }

    const File& file_;
    std::string_view kind_;
    std::unordered_set<std::uint64_t> seen_;
    DataStream out_;
};

}  // namespace

// Each call starts with an empty set of seen links, so a block linked twice is noticed within one
// stream but not between streams.
support::Result<DataStream> collect_data(const File& file, std::uint64_t link, bool signal_data) {
    Collector collector(file, signal_data);
    if (auto failure = collector.follow(link, 0)) return support::fail(*failure);
    return collector.take();
}

std::optional<std::size_t> extend_open_block(const File& file, std::vector<DataStream>& streams) {
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        // The last piece stands for its whole stream: only that one can grow without shifting the
        // offsets of pieces behind it.
        if (streams[i].pieces.empty()) continue;
        if (!last ||
            streams[i].pieces.back().file_offset > streams[*last].pieces.back().file_offset)
            last = i;
    }
    if (!last) return std::nullopt;
    DataStream& s = streams[*last];
    DataPiece& p = s.pieces.back();
    // A compressed block states its own lengths, so it is left as it is.
    if (p.deflated) return std::nullopt;
    // The pointer difference is the position of the data in the file, so the streams must come
    // from this same file. Data at byte 1000 of a 5000-byte file gives 4000.
    const std::uint64_t to_end =
        file.size() - static_cast<std::uint64_t>(p.stored - file.bytes().data());
    if (to_end <= p.stored_size) return std::nullopt;
    p.stored_size = static_cast<std::size_t>(to_end);
    p.content_size = to_end;
    s.size = p.stream_offset + to_end;
    return last;
}

StreamReader::~StreamReader() = default;

std::size_t StreamReader::piece_at(std::uint64_t at) const {
    const auto& p = stream_.pieces;
    // The count of pieces serves as the answer for an offset past the end; callers must not index
    // with it.
    if (at >= stream_.size) return p.size();
    const auto after = std::upper_bound(
        p.begin(), p.end(), at,
        [](std::uint64_t offset, const DataPiece& x) { return offset < x.stream_offset; });
    // One before the first piece that starts after `at`. Empty pieces share their offset with the
    // next one, and this picks the last of them, which holds the byte.
    return static_cast<std::size_t>(after - p.begin()) - 1;
}

support::Result<std::string_view> StreamReader::content(std::size_t i) {
    const DataPiece& p = stream_.pieces[i];
    if (!p.deflated) return std::string_view(p.stored, static_cast<std::size_t>(p.content_size));
    const auto size = static_cast<std::size_t>(p.content_size);
    if (const char* kept = recent_.find(i)) return std::string_view(kept, size);
    char* const bytes = recent_.claim(size);
    char* target = bytes;
    const std::uint64_t columns = p.transposed_columns;
    // Size 25 with 8 columns gives 3 rows and 1 byte left over. With more columns than bytes there
    // are no rows, and the data is inflated straight into place.
    const std::uint64_t rows = columns == 0 ? 0 : size / columns;
    if (rows > 0) {
        // The buffer only grows and is kept for later pieces; its old bytes are not needed.
        if (transposed_capacity_ < size) {
            transposed_.reset(new char[size]);
            transposed_capacity_ = size;
        }
        target = transposed_.get();
    }
    const support::Status inflated =
        inflater_.inflate(p.stored, p.stored_size, target, size, where("DZ", p.file_offset));
    if (!inflated.ok()) return support::fail(inflated.error());
    if (rows > 0) {
        // Stored column by column: byte c of row r at c * rows + r; the bytes past the last whole
        // row follow as they are. Eight rows at a time: a word of each column, spread over them.
        char* out = bytes;
        std::uint64_t r = 0;
        // The bound keeps each 8-byte read within its column. With 20 rows this loop does 0 to 15
        // and the next one 16 to 19.
        for (; r + 8 <= rows; r += 8) {
            char* row = out + r * columns;
            const char* column = target + r;
            for (std::uint64_t c = 0; c < columns; ++c, column += rows) {
                std::uint64_t word;
                std::memcpy(&word, column, 8);
                // On a little-endian host, byte k of the word is the one for row r + k.
                for (unsigned k = 0; k < 8; ++k)
                    row[k * columns + c] = static_cast<char>(word >> (8 * k));
            }
        }
        for (; r < rows; ++r) {
            for (std::uint64_t c = 0; c < columns; ++c) out[r * columns + c] = target[c * rows + r];
        }
        const std::size_t whole = static_cast<std::size_t>(rows * columns);
        std::memcpy(out + whole, target + whole, size - whole);
    }
    // Comes last, once the bytes are inflated and in row order; a failed inflate returns before
    // it.
    recent_.filled(i);
    return std::string_view(bytes, size);
}

support::Result<std::optional<std::string_view>> StreamReader::read(std::uint64_t at,
                                                                    std::size_t n) {
    // Testing `at` first keeps the subtraction from wrapping. Running past the end is an empty
    // optional, not a failure.
    if (at > stream_.size || n > stream_.size - at) return std::optional<std::string_view>();
    // Has to precede piece_at, since `at` may equal the stream's size here and then belongs to no
    // piece.
    if (n == 0) return std::optional<std::string_view>(std::string_view());
    const std::size_t i = piece_at(at);
    const auto offset = static_cast<std::size_t>(at - stream_.pieces[i].stream_offset);
    return read_across([this](std::size_t j) { return content(j); }, i, offset, n, scratch_);
}

}  // namespace trovo::mf4
