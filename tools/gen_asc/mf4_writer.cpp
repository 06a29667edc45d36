// MF4 (ASAM MDF 4.10) as CAN data loggers write it, by the bus-logging naming: CAN_DataFrame
// records with a nanosecond time stamp, packed identifier and flags and the data bytes, and
// CAN_ErrorFrame records. Sorted: a data group per record kind, data bytes in a 64-byte field cut
// by DataLength (as python-can writes it). Unsorted: one data group with 1-byte record ids, data
// bytes in a VLSD group whose entry follows each frame's record. The data goes in blocks of whole
// records (DZ, deflated at the compression level and transposed when sorted; DT when 0) listed by a
// DL block; the structure follows the data, and the header is written again at the end.
#include "format_writers.hpp"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace gen_asc {

namespace {

// Packs frames and error frames into fixed-layout records in memory, writes them out in blocks as
// they fill, and describes them with linked blocks at the end. Links are absolute file offsets
// taken from written_, so a block must be written before the one that points to it, and the
// structure is built from its leaves upwards. The header comes first in the file but links to what
// comes last: the constructor reserves its place and finish overwrites it. Call frame and
// error_frame in any order, then finish once, on a seekable stream that starts out empty.
constexpr std::size_t block_content = 1u << 20;
constexpr std::uint64_t start_unix_seconds = 1677766872;  // 2023-03-02 14:21:12, as the BLF writer
// Sums of the fields written in frame and error_frame: 8 + 1 + 4 + 1 + 1 = 15 bytes, plus 64 data
// bytes or an 8-byte offset, and 8 + 1 for an error. The record id in front of an unsorted record
// is not counted.
constexpr std::uint32_t frame_record = 79, unsorted_frame_record = 23, error_record = 9;
constexpr std::uint8_t frame_id = 1, vlsd_id = 2, error_id = 3;

// Writes exactly sizeof(T) bytes in the machine's own byte order, which must be little-endian to
// match the file. Callers name T where the argument's own type would have another width.
template <class T>
void put(std::string& out, T value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

std::string block(const char* id, const std::vector<std::uint64_t>& links,
                  const std::string& data) {
    std::string b = std::string("##") + id;
    put<std::uint32_t>(b, 0);
    // The length covers 24 header bytes, the links and the data, but not the padding. A channel
    // group with 6 links and 32 data bytes gives 24 + 48 + 32 = 104.
    put<std::uint64_t>(b, 24 + 8 * links.size() + data.size());
    put<std::uint64_t>(b, links.size());
    for (std::uint64_t link : links) put(b, link);
    b += data;
    // Keeps each block at an offset divisible by 8. A 34-byte block gets 6 zero bytes; the outer
    // remainder makes it none, not 8, when the size already fits.
    b.append((8 - b.size() % 8) % 8, '\0');
    return b;
}

// One kind of record's data: blocks written as they fill, listed at the end.
struct DataBlocks {
    std::string pending;
    std::vector<std::uint64_t> offsets;  // of the blocks in the file
    std::vector<std::uint64_t> lengths;  // of their content
};

class Mf4 final : public FormatWriter {
public:
    Mf4(std::FILE* out, int compression, bool sorted)
        : out_(out), compression_(compression), sorted_(sorted) {
        std::string header = identification();
        // A placeholder of exactly the size that finish writes: 6 links and 32 data bytes. If one
        // changes without the other, the final header no longer fits in front of the first data
        // block.
        header += block("HD", std::vector<std::uint64_t>(6, 0), std::string(32, '\0'));
        std::fwrite(header.data(), 1, header.size(), out_);  // written again at the end
        written_ = header.size();
    }

    void frame(const Traffic::Event& e) override {
        std::string& r = frames_.pending;
        if (!sorted_) put<std::uint8_t>(r, frame_id);
        put<std::uint64_t>(r, nanoseconds(e.time));
        put<std::uint8_t>(r, static_cast<std::uint8_t>(e.channel));
        put<std::uint32_t>(r, e.key);  // the identifier in bits 0..28, IDE in bit 31
        const unsigned code = dlc_code(e.dlc);
        // The length code takes the low four bits, bit 4 marks CAN FD and bit 5 the bit rate
        // switch: a 12-byte FD frame that switches gives 0x39. frame_channels reads the same bits.
        put<std::uint8_t>(r, static_cast<std::uint8_t>(code | (e.fd ? 0x10 : 0) |
                                                       (e.bit_rate_switch ? 0x20 : 0)));
        put<std::uint8_t>(r, static_cast<std::uint8_t>(e.dlc));
        if (sorted_) {
            r.append(reinterpret_cast<const char*>(e.data.data()), 64);
        } else {
            // The offset counts the 4-byte length and the data of each earlier entry, but not the
            // record ids. After frames of 8 and 3 bytes the offsets are 0, 12 and then 19.
            put<std::uint64_t>(r, vlsd_offset_);
            put<std::uint8_t>(r, vlsd_id);
            put<std::uint32_t>(r, e.dlc);
            r.append(reinterpret_cast<const char*>(e.data.data()), e.dlc);
            vlsd_offset_ += 4 + e.dlc;
        }
        ++frames_written_;
        if (r.size() >= block_content) flush(frames_, sorted_ ? frame_record : 0);
    }

    void error_frame(double time, unsigned channel) override {
        // Unsorted error records join the frames' buffer, which keeps the order of arrival; the
        // next frame or finish flushes them.
        std::string& r = sorted_ ? errors_.pending : frames_.pending;
        if (!sorted_) put<std::uint8_t>(r, error_id);
        put<std::uint64_t>(r, nanoseconds(time));
        put<std::uint8_t>(r, static_cast<std::uint8_t>(channel));
        ++errors_written_;
        if (sorted_ && r.size() >= block_content) flush(errors_, error_record);
    }

    // An estimate: pending frame bytes count at half, and pending sorted error records and the
    // blocks that finish adds are not in it.
    std::uint64_t size() const override { return written_ + frames_.pending.size() / 2; }

    void finish() override {
        while (!frames_.pending.empty()) flush(frames_, sorted_ ? frame_record : 0);
        while (!errors_.pending.empty()) flush(errors_, error_record);
        // Must follow the flushes, since the groups list the offsets of blocks already in the
        // file.
        const std::uint64_t first_group = sorted_ ? sorted_groups() : unsorted_group();
        std::string header = identification();
        std::string hd_data;
        put<std::uint64_t>(hd_data, start_unix_seconds * 1'000'000'000u);
        hd_data += std::string{0, 0, 0, 0, 2, 0, 0, 0};  // no time zone offsets, but valid; UTC
        hd_data.append(16, '\0');
        header += block("HD", {first_group, 0, 0, 0, 0, 0}, hd_data);
        // Overwrites the placeholder in place, then returns to the end so that the stream is not
        // left in the middle of the file.
        std::fseek(out_, 0, SEEK_SET);
        std::fwrite(header.data(), 1, header.size(), out_);
        std::fseek(out_, 0, SEEK_END);
    }

private:
    static std::string identification() {
        std::string id = "MDF     4.10    gen_asc ";
        put<std::uint32_t>(id, 0);
        // Lands at byte 28, after 24 characters and 4 zero bytes, where MDF keeps the version as a
        // number.
        put<std::uint16_t>(id, 410);
        id.append(64 - id.size(), '\0');
        return id;
    }

    static std::uint64_t nanoseconds(double time) {
        // Rounds to the nearest nanosecond; a plain cast would drop one whenever the product falls
        // just below a whole number.
        return static_cast<std::uint64_t>(std::llround(time * 1e9));
    }

    static unsigned dlc_code(unsigned length) {
        static constexpr unsigned lengths[16] = {0, 1,  2,  3,  4,  5,  6,  7,
                                                 8, 12, 16, 20, 24, 32, 48, 64};
        unsigned code = 0;
        while (code < 15 && lengths[code] < length) ++code;
        return code;
    }

    // Writes up to a block's worth of whole records (`record` bytes each; 0: unsorted records,
    // cut where the pending bytes are, which always end on a record).
    void flush(DataBlocks& blocks, std::uint32_t record) {
        std::size_t content = blocks.pending.size();
        if (content > block_content)
            content = record == 0 ? content : block_content / record * record;
        const std::string data = blocks.pending.substr(0, content);
        blocks.pending.erase(0, content);
        std::string b;
        if (compression_ == 0) {
            b = block("DT", {}, data);
        } else {
            std::string input = data;
            const std::uint32_t columns = record;
            if (columns != 0 && data.size() >= columns) {
                // Byte c of every record together: the columns of the records compress better.
                const std::size_t rows = data.size() / columns;
                for (std::size_t r = 0; r < rows; ++r) {
                    // Two records abc and def become adbecf. The input started as a copy of the
                    // data, so bytes after the last full row would stay where they were.
                    for (std::size_t c = 0; c < columns; ++c)
                        input[c * rows + r] = data[r * columns + c];
                }
            }
            // compressBound gives the worst-case size. compress2 takes length as the room
            // available and sets it to the bytes used, to which the buffer is then cut.
            uLongf length = compressBound(static_cast<uLong>(input.size()));
            std::string stored(length, '\0');
            compress2(reinterpret_cast<Bytef*>(stored.data()), &length,
                      reinterpret_cast<const Bytef*>(input.data()),
                      static_cast<uLong>(input.size()), compression_);
            stored.resize(length);
            std::string dz = "DT";
            // Type 1 tells readers to undo the transposition and 0 that the data is only deflated.
            // The test has to match the one above, or the bytes come back in the wrong order.
            put<std::uint8_t>(dz, columns != 0 && data.size() >= columns ? 1 : 0);
            put<std::uint8_t>(dz, 0);
            put<std::uint32_t>(dz, columns);
            put<std::uint64_t>(dz, data.size());
            put<std::uint64_t>(dz, stored.size());
            b = block("DZ", {}, dz + stored);
        }
        // Taken before write, which moves written_ past the block.
        blocks.offsets.push_back(written_);
        blocks.lengths.push_back(data.size());
        write(b);
    }

    void write(const std::string& bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), out_);
        written_ += bytes.size();
    }

    // Appends a block and returns its offset.
    std::uint64_t add(const std::string& b) {
        const std::uint64_t at = written_;
        write(b);
        return at;
    }

    std::uint64_t text(const std::string& t) { return add(block("TX", {}, t + '\0')); }

    std::uint64_t list(const DataBlocks& blocks) {
        // With no blocks the link stays 0, MDF's null link, so a log without error frames still
        // gets a valid but empty group.
        if (blocks.offsets.empty()) return 0;
        // The first link is for a further list and stays 0, as one list holds all blocks.
        std::vector<std::uint64_t> links{0};
        links.insert(links.end(), blocks.offsets.begin(), blocks.offsets.end());
        std::string data;
        put<std::uint8_t>(data, 0);  // blocks of their own lengths
        data.append(3, '\0');
        put<std::uint32_t>(data, static_cast<std::uint32_t>(blocks.offsets.size()));
        std::uint64_t at = 0;
        for (std::uint64_t length : blocks.lengths) {
            // Where each block starts in the joined, unpacked data: lengths 1000 and 600 give 0
            // and 1000.
            put(data, at);
            at += length;
        }
        return add(block("DL", links, data));
    }

    // Filled by position in the lists below, so the order of the fields matters. Type 1 is
    // variable length, with data linking to its values, and type 2 is the master channel; data
    // type 10 is a byte array.
    struct Channel {
        std::string name;
        std::uint8_t type = 0;  // fixed length
        std::uint8_t sync = 0;
        std::uint8_t data_type = 0;  // unsigned little-endian
        std::uint8_t bit_offset = 0;
        std::uint32_t byte_offset = 0;
        std::uint32_t bit_count = 0;
        std::uint64_t conversion = 0;
        std::uint64_t data = 0;
        std::vector<Channel> children;
    };

    // Writes a chain of channels (children first) and returns the first one's offset.
    std::uint64_t channels(const std::vector<Channel>& chain) {
        std::uint64_t next = 0;
        // Goes backwards because each channel links to the one after it, whose offset must be
        // known first. The last one gets 0.
        for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
            const std::uint64_t composition = c->children.empty() ? 0 : channels(c->children);
            const std::uint64_t name = text(c->name);
            std::string data;
            put<std::uint8_t>(data, c->type);
            put<std::uint8_t>(data, c->sync);
            put<std::uint8_t>(data, c->data_type);
            put<std::uint8_t>(data, c->bit_offset);
            put<std::uint32_t>(data, c->byte_offset);
            put<std::uint32_t>(data, c->bit_count);
            data.append(4 + 4 + 4, '\0');  // flags, invalidation bit, precision and attachments
            data.append(6 * 8, '\0');      // ranges and limits
            next =
                add(block("CN", {next, composition, name, 0, c->conversion, c->data, 0, 0}, data));
        }
        return next;
    }

    // record_id matters only in the unsorted layout. Of the flags, 1 marks a VLSD group and 2 bus
    // events; data_bytes leaves out the record id.
    std::uint64_t channel_group(std::uint64_t next, std::uint64_t first_channel,
                                const std::string& name, std::uint64_t record_id,
                                std::uint64_t samples, std::uint16_t flags,
                                std::uint32_t data_bytes) {
        const std::uint64_t acquisition = name.empty() ? 0 : text(name);
        std::string data;
        put<std::uint64_t>(data, record_id);
        put<std::uint64_t>(data, samples);
        put<std::uint16_t>(data, flags);
        put<std::uint16_t>(data, 0);
        put<std::uint32_t>(data, 0);
        put<std::uint32_t>(data, data_bytes);
        put<std::uint32_t>(data, 0);
        return add(block("CG", {next, first_channel, acquisition, 0, 0, 0}, data));
    }

    // id_size is the number of id bytes in front of each record: 0 for a group with one kind of
    // record, 1 where several kinds are mixed.
    std::uint64_t data_group(std::uint64_t next, std::uint64_t first_group, std::uint64_t data,
                             std::uint8_t id_size) {
        std::string fields(8, '\0');
        fields[0] = static_cast<char>(id_size);
        return add(block("DG", {next, first_group, data, 0}, fields));
    }

    std::uint64_t time_conversion() {
        std::string data;
        put<std::uint8_t>(data, 1);  // linear
        put<std::uint8_t>(data, 0);
        put<std::uint16_t>(data, 0);
        put<std::uint16_t>(data, 0);
        put<std::uint16_t>(data, 2);
        data.append(16, '\0');
        // Offset, then factor: seconds = 0 + 1e-9 * raw, so 1500000000 reads as 1.5 s.
        put<double>(data, 0.0);
        put<double>(data, 1e-9);
        return add(block("CC", {0, 0, 0, 0}, data));
    }

    std::vector<Channel> frame_channels(std::uint64_t time_cc, std::uint64_t vlsd_group) {
        const std::uint32_t size = sorted_ ? frame_record : unsorted_frame_record;
        // Spans everything after the 8-byte time stamp: 71 bytes sorted, 15 unsorted.
        Channel parent{"CAN_DataFrame", 0, 0, 10, 0, 8, (size - 8) * 8, 0, 0, {}};
        // Byte offsets count from the time stamp, without the record id, and must follow the order
        // of the writes in frame. The identifier starts at byte 9, so bit 31 of the key is bit 7
        // of byte 12, the IDE flag. Dir is not set by frame and reads 0.
        parent.children = {
            {"CAN_DataFrame.BusChannel", 0, 0, 0, 0, 8, 8, 0, 0, {}},
            {"CAN_DataFrame.ID", 0, 0, 0, 0, 9, 29, 0, 0, {}},
            {"CAN_DataFrame.IDE", 0, 0, 0, 7, 12, 1, 0, 0, {}},
            {"CAN_DataFrame.DLC", 0, 0, 0, 0, 13, 4, 0, 0, {}},
            {"CAN_DataFrame.EDL", 0, 0, 0, 4, 13, 1, 0, 0, {}},
            {"CAN_DataFrame.BRS", 0, 0, 0, 5, 13, 1, 0, 0, {}},
            {"CAN_DataFrame.Dir", 0, 0, 0, 6, 13, 1, 0, 0, {}},
            {"CAN_DataFrame.DataLength", 0, 0, 0, 0, 14, 8, 0, 0, {}},
            sorted_ ? Channel{"CAN_DataFrame.DataBytes", 0, 0, 10, 0, 15, 64 * 8, 0, 0, {}}
                    : Channel{"CAN_DataFrame.DataBytes", 1, 0, 10, 0, 15, 64, 0, vlsd_group, {}},
        };
        return {Channel{"Timestamp", 2, 1, 0, 0, 0, 64, time_cc, 0, {}}, parent};
    }

    std::vector<Channel> error_channels(std::uint64_t time_cc) {
        Channel parent{"CAN_ErrorFrame", 0, 0, 10, 0, 8, 8, 0, 0, {}};
        parent.children = {{"CAN_ErrorFrame.BusChannel", 0, 0, 0, 0, 8, 8, 0, 0, {}}};
        return {Channel{"Timestamp", 2, 1, 0, 0, 0, 64, time_cc, 0, {}}, parent};
    }

    std::uint64_t sorted_groups() {
        const std::uint64_t frame_data = list(frames_);
        const std::uint64_t error_data = list(errors_);
        const std::uint64_t time_cc = time_conversion();
        const std::uint64_t error_cg =
            channel_group(0, channels(error_channels(time_cc)), "CAN_ErrorFrame", 0,
                          errors_written_, 2, error_record);
        // Written before the frames' data group, which links to it as the next one. Both groups
        // share one time conversion.
        const std::uint64_t error_dg = data_group(0, error_cg, error_data, 0);
        const std::uint64_t frame_cg =
            channel_group(0, channels(frame_channels(time_cc, 0)), "CAN_DataFrame", 0,
                          frames_written_, 2, frame_record);
        return data_group(error_dg, frame_cg, frame_data, 0);
    }

    std::uint64_t unsorted_group() {
        const std::uint64_t data = list(frames_);
        const std::uint64_t time_cc = time_conversion();
        const std::uint64_t error_cg =
            channel_group(0, channels(error_channels(time_cc)), "CAN_ErrorFrame", error_id,
                          errors_written_, 2, error_record);
        // Has no channels or name of its own: its entries are reached through the DataBytes
        // channel. There is one for each frame, even for a frame without data, so the frame count
        // serves for both.
        const std::uint64_t vlsd_cg =
            channel_group(error_cg, 0, "", vlsd_id, frames_written_, 1, 0);
        // The frame group points at the VLSD group, which must exist first.
        const std::uint64_t frame_cg =
            channel_group(vlsd_cg, channels(frame_channels(time_cc, vlsd_cg)), "CAN_DataFrame",
                          frame_id, frames_written_, 2, unsorted_frame_record);
        return data_group(0, frame_cg, data, 1);
    }

    std::FILE* out_;
    int compression_;
    bool sorted_;
    std::uint64_t written_ = 0;
    DataBlocks frames_;  // unsorted: every record
    DataBlocks errors_;
    std::uint64_t vlsd_offset_ = 0;
    std::uint64_t frames_written_ = 0;
    std::uint64_t errors_written_ = 0;
};

}  // namespace

// A compression of 0 stores the data plain. The writer does not close the stream, so that stays
// with the caller, after finish.
std::unique_ptr<FormatWriter> mf4_writer(std::FILE* out, int compression, bool sorted) {
    return std::make_unique<Mf4>(out, compression, sorted);
}

}  // namespace gen_asc
