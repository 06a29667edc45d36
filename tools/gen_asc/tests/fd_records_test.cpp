// The CAN FD record of each format, column for column as the tools that own the formats write
// them, and BLF's CAN_FD_MESSAGE_64 objects walked by their sizes alone, as Vector's readers do.
#include "can_fd_frame.hpp"
#include "traffic_fixture.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using gen_asc::Traffic;

// Drives the format writers and examines the bytes they produce. For the text formats, two
// hand-made frames go through a writer into a temporary file, and the expected records are
// searched for in the result. For BLF, a whole generated run is written, its containers are
// unpacked into one stream, and the objects in it are walked in step with the events that made
// them. The walk moves only by the sizes stored in the objects, so one wrong size derails
// everything after it.
std::string written_by(
    const std::function<std::unique_ptr<gen_asc::FormatWriter>(std::FILE*)>& make,
    const std::vector<Traffic::Event>& events) {
    std::FILE* out = std::tmpfile();
    // The empty text makes the callers' searches fail instead of crashing on a null file.
    if (out == nullptr) return {};
    {
        // The inner scope destroys the writer while the file is still open, before its length is
        // taken and it is closed.
        const auto writer = make(out);
        for (const auto& e : events) writer->frame(e);
        writer->finish();
    }
    // The length is the current position, so the writer has to leave the file positioned at its
    // end after finish().
    std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text;
}

// A standard frame of 12 bytes with the bit rate switched, and an extended one of 20 without.
std::vector<Traffic::Event> two_fd_frames() {
    Traffic::Event a;
    a.time = 1.5;
    a.channel = 1;
    a.key = 0x310;
    a.dlc = 12;
    // Gives 0x11, 0x22 and so on up to 0xCC, the last multiple needed, which still fits a byte.
    for (unsigned i = 0; i < 12; ++i) a.data[i] = static_cast<std::uint8_t>(0x11 * (i + 1));
    a.fd = true;
    a.bit_rate_switch = true;
    a.name = "Cells";
    Traffic::Event b;
    b.time = 2.25;
    b.channel = 2;
    // Bit 31 marks an extended identifier and is not part of the number: the records show
    // 18FF1017.
    b.key = 0x80000000u | 0x18FF1017u;
    b.dlc = 20;
    for (unsigned i = 0; i < 20; ++i) b.data[i] = static_cast<std::uint8_t>(i);
    b.fd = true;
    // bit_rate_switch keeps its default, which the expected records show as unswitched.
    b.name = "Big";
    return {a, b};
}

struct RecordCase {
    const char* format;
    std::function<std::unique_ptr<gen_asc::FormatWriter>(std::FILE*)> make;
    std::vector<std::string> lines;
};

TEST(FdRecords, EachTextFormatWritesItsOwnCanFdRecord) {
    // The padding fills the name column to 32 characters: 5 + 27 and 3 + 29.
    const std::string cells = "Cells" + std::string(27, ' '), big = "Big" + std::string(29, ' ');
    const std::string twelve = "11 22 33 44 55 66 77 88 99 AA BB CC";
    const std::string twenty = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13";
    const std::string no_spaces_twenty = "000102030405060708090A0B0C0D0E0F10111213";
    // The same frames appear in each notation. 12 and 20 bytes have DLC codes 9 and 11, the latter
    // written b in asc and 11 in trc. Time 1.5 is 1.500000 s in asc, 1500.000 ms in trc and
    // 1678828361.500000 in candump, which adds a start time of 1678828360. candump writes can0 for
    // both frames, although the second is on channel 2.
    const RecordCase cases[] = {
        // Channel, direction, identifier, name in 32 columns, BRS, ESI, DLC code, length, data,
        // then duration (ns), bits, flags (EDL 0x1000, BRS 0x2000), CRC and bit timings.
        {"asc",
         gen_asc::vector_asc_writer,
         {"   1.500000 CANFD   1 Rx        310  " + cells + " 1 0 9 12 " + twelve +
              "   116500  155     3000        0        0        0        0        0\r\n",
          "   2.250000 CANFD   2 Rx   18FF1017x  " + big + " 0 0 b 20 " + twenty +
              "   486000  243     1000        0        0        0        0        0\r\n"}},
        // FB: CAN FD with the bit rate switched, FD without; L holds the DLC code.
        {"trc",
         gen_asc::trc_writer,
         {"      1      1500.000 FB  1     0310 Rx -  9  " + twelve + " \r\n",
          "      2      2250.000 FD  2 18FF1017 Rx -  11 " + twenty + " \r\n"}},
        // ## and the CAN FD flags, 1 for the bit rate switch.
        {"candump",
         gen_asc::candump_writer,
         {"(1678828361.500000) can0 310##1112233445566778899AABBCC R\n",
          "(1678828362.250000) can0 18FF1017##0" + no_spaces_twenty + " R\n"}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string text = written_by(c.make, two_fd_frames());
        // A search rather than a comparison of the whole text, since the writers may put headers
        // around the records.
        for (const std::string& line : c.lines) {
            EXPECT_NE(text.find(line), std::string::npos) << "missing:\n"
                                                          << line << "\nin:\n"
                                                          << text;
        }
    }
}

// The stored content of every log container, inflated, in file order.
std::string container_contents(const std::string& file) {
    std::string content;
    std::size_t at = 144;  // the file header
    // A container begins with 32 bytes of header, so the walk ends when no further header fits.
    while (at + 32 <= file.size()) {
        EXPECT_EQ(file.compare(at, 4, "LOBJ"), 0) << "container at " << at;
        std::uint32_t size, type, unpacked;
        std::uint16_t method;
        std::memcpy(&size, file.data() + at + 8, 4);
        std::memcpy(&type, file.data() + at + 12, 4);
        std::memcpy(&method, file.data() + at + 16, 2);
        std::memcpy(&unpacked, file.data() + at + 24, 4);
        EXPECT_EQ(type, 10u);
        // The stored size counts the 32 header bytes, so the content is that much shorter.
        const std::string stored = file.substr(at + 32, size - 32);
        if (method == 0) {
            content += stored;
        } else {
            std::string out(unpacked, '\0');
            // uncompress takes the room available in length and replaces it with the bytes
            // produced, which is why the result is cut to length afterwards.
            uLongf length = unpacked;
            EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                                 reinterpret_cast<const Bytef*>(stored.data()),
                                 static_cast<uLong>(stored.size())),
                      Z_OK);
            content += out.substr(0, length);
        }
        // The padding is size % 4 bytes, which does not align to four: a size of 49 advances by
        // 50, and 51 by 54. Rounding up instead would miss the next signature.
        at += size + size % 4;
    }
    return content;
}

// Copies the bytes instead of casting a pointer, because objects may start at unaligned offsets. T
// has to be trivially copyable, the value is read in the host's byte order, and at + sizeof(T)
// must lie within bytes.
template <class T>
T field(const std::string& bytes, std::size_t at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Objects follow one another by their object size (plus size % 4 of padding); a CAN FD frame is
// a CAN_FD_MESSAGE_64 of 40 bytes of frame facts and then its data bytes alone.
TEST(FdRecords, BlfObjectsFollowEachOtherByTheirSizes) {
    const dbc::Database db = gen_asc_testing::demo_database();
    for (const int compression : {0, 6}) {
        SCOPED_TRACE("compression " + std::to_string(compression));
        gen_asc::Options options = gen_asc_testing::options_for(20, 3, true);
        options.compression = compression;
        std::vector<Traffic::Event> frames;
        std::size_t error_frames = 0;
        for (const auto& e : gen_asc_testing::all_events(db, options)) {
            // An event with error_frame set is also kept as a frame, because the log holds its
            // data frame as well as a separate error object.
            frames.push_back(e);
            error_frames += e.error_frame ? 1 : 0;
        }
        const std::string content =
            container_contents(gen_asc_testing::written(gen_asc::Format::Blf, db, options));
        std::size_t at = 0, frame = 0, errors = 0;
        while (at < content.size()) {
            ASSERT_EQ(content.compare(at, 4, "LOBJ"), 0) << "object at " << at;
            const auto size = field<std::uint32_t>(content, at + 8);
            const auto type = field<std::uint32_t>(content, at + 12);
            const std::size_t body = at + 32;
            // Error objects are only counted, and they don't advance frame, so the other objects
            // stay in step with the events.
            if (type == 73) {
                ++errors;
            } else {
                ASSERT_LT(frame, frames.size());
                const Traffic::Event& e = frames[frame++];
                ASSERT_EQ(type, e.fd ? 101u : 1u) << "frame " << frame;
                EXPECT_EQ(field<std::uint64_t>(content, at + 24),
                          static_cast<std::uint64_t>(std::llround(e.time * 1e9)));
                if (e.fd) {
                    const auto valid = static_cast<unsigned char>(content[body + 2]);
                    // The size has to follow the actual data: 12 bytes make 32 + 40 + 12 = 84, and
                    // 64 bytes make 136.
                    EXPECT_EQ(size, 32u + 40u + valid);
                    EXPECT_EQ(valid, e.dlc);
                    EXPECT_EQ(static_cast<unsigned char>(content[body]), e.channel);
                    EXPECT_EQ(static_cast<unsigned char>(content[body + 1]),
                              gen_asc::fd_dlc_code(e.dlc));
                    EXPECT_EQ(field<std::uint32_t>(content, body + 4), e.key);
                    const auto flags = field<std::uint32_t>(content, body + 12);
                    // 0x1000 marks CAN FD and 0x2000 the bit rate switch, the same bits as in the
                    // flags column of the asc record.
                    EXPECT_EQ(flags, e.bit_rate_switch ? 0x3000u : 0x1000u);
                    const auto duration = field<std::uint32_t>(content, body + 8);
                    const auto brs_at = field<std::uint32_t>(content, body + 24);
                    const auto crc_delimiter_at = field<std::uint32_t>(content, body + 28);
                    // The two positions have to fall in the order they occur on the bus, both
                    // before the frame ends.
                    EXPECT_LT(brs_at, crc_delimiter_at);
                    EXPECT_LT(crc_delimiter_at, duration);
                    EXPECT_EQ(content.compare(
                                  body + 40, e.dlc,
                                  std::string(reinterpret_cast<const char*>(e.data.data()), e.dlc)),
                              0);
                } else {
                    // A classic object has a fixed body of 16 bytes after its 32 bytes of header,
                    // whatever the frame's length.
                    EXPECT_EQ(size, 48u);
                }
            }
            at += size + size % 4;
        }
        // Landing exactly on the end shows that the last object's padding is there too and that no
        // bytes are left over.
        EXPECT_EQ(at, content.size());
        EXPECT_EQ(frame, frames.size());
        EXPECT_EQ(errors, error_frames);
    }
}

}  // namespace
