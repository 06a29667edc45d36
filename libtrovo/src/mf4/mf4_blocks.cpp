// Reading block headers, text blocks, the identification block and the header block.
#include "mf4_blocks.hpp"

#include "../calendar.hpp"
#include "../quoted_text.hpp"

namespace trovo::mf4 {

namespace {

// Also the offset of the header block, which follows the identification block directly;
// read_file_header uses it for both.
constexpr std::size_t identification_size = 64;

// Serves error messages only. An id not listed, or the empty one that stands for any block,
// becomes plain "block".
std::string block_name(std::string_view id) {
    if (id == "DG") return "data group block";
    if (id == "CG") return "channel group block";
    if (id == "CN") return "channel block";
    if (id == "CC") return "conversion block";
    if (id == "HD") return "header block";
    if (id == "TX" || id == "MD") return "text block";
    if (id == "DL") return "data list block";
    if (id == "HL") return "list header block";
    if (id == "DZ") return "compressed data block";
    if (id == "DT") return "data block";
    if (id == "SD") return "signal data block";
    return "block";
}

}  // namespace

std::string where(std::string_view id, std::uint64_t offset) {
    return "the " + block_name(id) + " at byte " + std::to_string(offset);
}

// Each check makes the next read possible: the header must lie in the file before its id and
// counts are read, and the link count must fit before the fields are located. The block's views
// lead into the file's bytes, which must outlive it.
support::Result<Block> File::block(std::uint64_t offset, std::string_view id, bool* cut) const {
    // The first test keeps the subtraction from wrapping. Adding the header size to `offset`
    // instead could overflow for a huge offset.
    if (offset >= size() || size() - offset < block_header_size) {
        return support::fail(where(id, offset) + " lies beyond the end of the file (" +
                             std::to_string(size()) + " bytes)");
    }
    const char* p = bytes_.data() + offset;
    if (p[0] != '#' || p[1] != '#' || (!id.empty() && std::string_view(p + 2, 2) != id)) {
        return support::fail("no " + block_name(id) + " at byte " + std::to_string(offset) +
                             " (it starts " + quoted_excerpt(std::string_view(p, 4), 4) + ")");
    }
    Block b;
    b.offset = offset;
    b.id = std::string_view(p + 2, 2);
    b.length = field<std::uint64_t>(p + 8);
    b.link_count = field<std::uint64_t>(p + 16);
    const std::uint64_t room = size() - offset;
    // Divides the room instead of multiplying the count, which could overflow. With 64 bytes left,
    // (64 - 24) / 8 = 5 links are the most that fit.
    if (b.link_count > (room - block_header_size) / 8) {
        return support::fail(where(b.id, offset) + " claims " + std::to_string(b.link_count) +
                             " links, more than the file holds");
    }
    const std::uint64_t fields_at = block_header_size + 8 * b.link_count;
    // A length of 0 passes, as an unfinalized file may hold one; any other must at least cover the
    // header and the links.
    if (b.length != 0 && b.length < fields_at) {
        return support::fail(where(b.id, offset) + " is " + std::to_string(b.length) +
                             " bytes long, too short for its links");
    }
    std::uint64_t end = b.length;
    // A length of 0 takes everything up to the file's end and does not count as cut. A length of
    // 120 with 100 bytes left ends at 100 and does.
    if (end == 0 || end > room) {
        if (cut != nullptr) *cut = end != 0;
        end = room;
    } else if (cut != nullptr) {
        *cut = false;
    }
    b.links = p + block_header_size;
    // Cannot wrap: `end` is either a length checked against fields_at or the room, which holds all
    // the links by the check on their count.
    b.data = std::string_view(p + fields_at, static_cast<std::size_t>(end - fields_at));
    return b;
}

support::Result<std::string> File::text(std::uint64_t offset) const {
    if (offset == 0) return std::string();
    // Asks for any id, because two kinds of block hold text; which one was found is checked next.
    auto b = block(offset, "");
    if (!b) return support::fail(b.error());
    if (b->id != "TX" && b->id != "MD")
        return support::fail("no text block at byte " + std::to_string(offset));
    const std::string_view d = b->data;
    // Without a NUL, find gives npos, and the minimum turns that into the whole data.
    return std::string(d.substr(0, std::min(d.find('\0'), d.size())));
}

bool starts_like_mf4(std::string_view bytes) {
    return bytes.starts_with("MDF     ") || bytes.starts_with("UnFinMF ");
}

support::Result<FileHeader> read_file_header(const File& file) {
    const std::string_view bytes = file.bytes();
    // This covers the fixed offsets read below, at 8 and at 28, which are not checked again.
    if (bytes.size() < identification_size) {
        return support::fail("the file ends inside its identification block (" +
                             std::to_string(bytes.size()) + " bytes)");
    }
    FileHeader header;
    header.unfinalized = bytes.starts_with("UnFinMF ");
    header.version = field<std::uint16_t>(bytes.data() + 28);
    if (header.version == 0) {
        // Some writers leave the number out; the version text ("4.20", NUL-padded by some) holds
        // it.
        const std::string_view text = bytes.substr(8, 4);
        // "4.20" gives 4 * 100 + 2 * 10 + 0 = 420. A last character that is no digit counts as 0,
        // so "4.1" followed by a NUL gives 410.
        if (text.size() == 4 && text[1] == '.' && text[0] >= '0' && text[0] <= '9' &&
            text[2] >= '0' && text[2] <= '9') {
            header.version =
                static_cast<unsigned>((text[0] - '0') * 100 + (text[2] - '0') * 10 +
                                      (text[3] >= '0' && text[3] <= '9' ? text[3] - '0' : 0));
        }
    }
    // A version still 0 was found neither as a number nor as text; it is let through, and the
    // header block decides whether the file can be read.
    if (header.version != 0 && (header.version < 400 || header.version >= 500)) {
        return support::fail("the file is MDF version " + std::to_string(header.version / 100) +
                             "." + std::to_string(header.version % 100) + "; only MDF 4 is read");
    }
    auto hd = file.block(identification_size, "HD");
    if (!hd) return support::fail(hd.error());
    header.first_data_group = hd->link(0);
    const std::uint64_t start_ns = hd->value<std::uint64_t>(0);
    // Split while still an integer: nanoseconds since 1970 need more digits than a double holds.
    // 1,500,000,000 ns become 1 second and a fraction of 0.5.
    const auto seconds = static_cast<std::int64_t>(start_ns / 1'000'000'000u);
    header.start_time = date_time_from_unix_seconds(seconds);
    header.start_fraction = static_cast<double>(start_ns % 1'000'000'000u) / 1e9;
    return header;
}

}  // namespace trovo::mf4
