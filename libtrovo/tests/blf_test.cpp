// BLF files built byte by byte: object types, header versions, time units, containers stored
// plain and deflated with objects running across them, the same result on any number of threads,
// and damaged files.
#include "blf/blf_reader.hpp"

#include "blf_builder.hpp"
#include "collected_reports.hpp"
#include "test_dbc.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace trovo::blf {
namespace {

using namespace testing_blf;

using Reports = testing_reports::CollectedReports;

struct Decoded {
    support::Result<DataSet> data;
    std::vector<std::string> reports;
};

// Decodes a file image held in memory. `options` points to the local collector, so the collector
// must outlive decode(), and its lines are copied out afterwards.
Decoded run(const std::string& file, std::size_t threads) {
    Reports reports;
    DecodeOptions options;
    options.reports = &reports;
    auto data = decode(file, threads, testing_dbc::small_database(), options);
    return {std::move(data), reports.lines};
}

// The bytes 1, 2, ... n. Starting at 1 keeps zero filler apart from real payload; the cast would
// wrap to 0 at the 256th byte, far above the 64 used here.
std::vector<std::uint8_t> counting_bytes(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    return bytes;
}

// Mixes object types in one stream and checks which frames come out, under which key and with
// which length. The default object flags, 2, mean stamps in nanoseconds, so 2'200'000'000 must
// read as 2.2 s.
TEST(BlfFile, ObjectTypesHeadersAndTimeUnits) {
    std::string stream;
    stream += object(1, 150000, can_message(1, 0, 3, 291, 0xAABBCC), 1, 1);                  // 10 µs units: 1.5 s
    // Bit 31 marks an extended identifier and stays in the key by which the frame is looked up
    // below.
    stream += object(86, 2'000'000'000, can_message(2, 0x01, 2, 0x80001234u, 0x0102), 2);  // Tx, extended, v2
    stream += object(1, 2'100'000'000, can_message(1, 0x80, 8, 291, 0));                   // remote: not stored
    stream += object(100, 2'200'000'000, fd_message(5, 0x1, 291, 0x1122334455ull));
    stream += object(100, 2'300'000'000, fd_message(9, 0x1, 291, 0));  // 12 bytes
    // Code 12 means 24 bytes in a CAN FD frame; without the FD flag 8 are expected.
    stream += object(100, 2'350'000'000, fd_message(12, 0x0, 291, 0x77));                   // not FD: at most 8
    stream += object(101, 2'400'000'000, fd64_message(3, 0x1000, 0x80000077u, "\x01\x02\x03"));
    std::string sixty_four;
    for (const std::uint8_t b : counting_bytes(64)) sixty_four += static_cast<char>(b);
    stream += object(101, 2'500'000'000,
                     fd64_message(15, 0x3000, 77, sixty_four));  // 64 bytes, bit rate switch
    stream += object(101, 2'600'000'000, fd64_message(2, 0x1010, 77, "\x01\x02"));          // remote
    // The explicit length 4 keeps the zero bytes; built from the literal alone, the string would
    // end after \x05. The channel is the first two bytes, low byte first.
    stream += object(2, 3'000'000'000, std::string("\x05\x00\x08\x00", 4));                // CAN_ERROR on channel 5
    // 32 bytes in all: channel 4 in the first two, and at offset 8 the 0xA2 expected back as
    // `ecc`.
    std::string error_ext = std::string("\x04\x00\x00\x00", 4) + std::string(4, '\0') + "\xA2" + std::string(23, '\0');
    stream += object(73, 3'100'000'000, error_ext);
    stream += object(65, 3'200'000'000, std::string(100, 'x'));                            // another type: skipped

    // Each container holds at most 57 bytes of the stream, while a type 100 object takes 32 + 84 =
    // 116, so it spans at least three containers, deflated and plain by turns.
    for (const std::size_t threads : {1u, 3u}) {
        const Decoded d = run(packed(stream, 57), threads);
        ASSERT_TRUE(d.data.ok()) << d.data.error();
        const DataSet& data = *d.data;
        EXPECT_EQ(data.format, LogFormat::Blf);
        EXPECT_EQ(data.start_time, (DateTime{2023, 3, 14, 21, 12, 40}));
        const FrameSequence& engine = data.frames.at(291);
        std::uint8_t scratch[in_frame_bytes];
        const auto bytes_of = [&](const CanFrame& frame) {
            const auto bytes = frame_bytes(frame, payload_store(data, frame.id), scratch);
            return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
        };
        // Five objects carry identifier 291; the remote one at 2.1 s leaves no entry, so index 1
        // is the frame at 2.2 s.
        ASSERT_EQ(engine.size(), 4u);
        EXPECT_EQ(engine[0].time, 1.5);
        EXPECT_EQ(engine[0].data, 0xAABBCCu);
        EXPECT_EQ(engine[0].dlc, 3);
        EXPECT_EQ(engine[0].channel, 1);
        EXPECT_EQ(engine[0].flags, FrameFlags::None);
        EXPECT_EQ(engine[1].time, 2.2);
        EXPECT_EQ(engine[1].data, 0x1122334455ull);
        EXPECT_EQ(engine[1].dlc, 5);
        EXPECT_EQ(engine[1].flags, FrameFlags::Fd);
        EXPECT_EQ(engine[2].time, 2.3);
        EXPECT_EQ(engine[2].dlc, 12) << "the DLC code 9 of a CAN FD frame";
        EXPECT_EQ(bytes_of(engine[2]), std::vector<std::uint8_t>(12, 0));
        EXPECT_EQ(engine[3].dlc, 8) << "not CAN FD: at most 8";
        EXPECT_EQ(engine[3].data, 0x77u);
        EXPECT_EQ(engine[3].flags, FrameFlags::None);
        const FrameSequence& body = data.frames.at(0x80001234u);
        ASSERT_EQ(body.size(), 1u);
        EXPECT_EQ(body[0].time, 2.0);
        EXPECT_EQ(body[0].data, 0x0102u);
        EXPECT_EQ(body[0].channel, 2);
        const FrameSequence& fd64 = data.frames.at(0x80000077u);
        ASSERT_EQ(fd64.size(), 1u);
        // The first payload byte is the lowest: 01 02 03 becomes 0x030201.
        EXPECT_EQ(fd64[0].data, 0x030201u);
        EXPECT_EQ(fd64[0].channel, 3);
        const FrameSequence& full = data.frames.at(77);
        // The remote object at 2.6 s has identifier 77 too, so a single frame here shows that it
        // was left out.
        ASSERT_EQ(full.size(), 1u);
        EXPECT_EQ(bytes_of(full[0]), counting_bytes(64));
        EXPECT_EQ(full[0].flags, FrameFlags::Fd | FrameFlags::BitRateSwitch);
        EXPECT_EQ(data.frames.size(), 4u);
        ASSERT_EQ(data.error_frames.size(), 2u);
        EXPECT_EQ(data.error_frames[0].channel, 5);
        EXPECT_EQ(data.error_frames[0].time, 3.0);
        EXPECT_EQ(data.error_frames[1].channel, 4);
        EXPECT_EQ(data.error_frames[1].ecc, 0xA2);
        EXPECT_TRUE(d.reports.empty());
        EXPECT_TRUE(data.notes.empty()) << "nothing is skipped for its length";
    }
}

// Frame i carries i as its data under identifier 100 + i % 7, so its place in the result can be
// worked out from its content. The messages inside the decoys use identifier 1 and channel 9,
// which no real frame has.
TEST(BlfFile, AnyCutIntoContainersAndAnyThreadCountGiveTheSameFrames) {
    // Many frames and, now and then, an unknown object larger than a container holding "LOBJ"
    // in its payload: a run that guesses its first object from a signature can guess wrong.
    std::string stream;
    std::size_t frames = 0;
    for (std::uint32_t i = 0; i < 3000; ++i) {
        // True for i = 350, 1050, 1750 and 2450. A decoy's payload is 60 messages of 48 bytes,
        // 2880 in all, so at 100 or 1000 bytes per container some containers lie wholly inside it.
        if (i % 700 == 350) {
            std::string decoy;
            for (int k = 0; k < 60; ++k) decoy += object(1, 1, can_message(9, 0, 1, 1, 1));
            stream += object(65, i * 1000ull, decoy);
        }
        stream += object(1, i * 1000ull, can_message(1, 0, 2, 100 + i % 7, i));
        ++frames;
    }
    // The stream is 155648 bytes long: 1557 containers of up to 100 bytes, but only 4 of up to
    // 40000, fewer than the 5 threads of the last run.
    for (const std::size_t size : {100u, 1000u, 4000u, 40000u}) {
        for (const std::size_t threads : {1u, 2u, 5u}) {
            SCOPED_TRACE(std::to_string(size) + " bytes per container, threads " + std::to_string(threads));
            const Decoded d = run(packed(stream, size), threads);
            ASSERT_TRUE(d.data.ok()) << d.data.error();
            std::size_t total = 0;
            for (const auto& [key, sequence] : d.data->frames) {
                total += sequence.size();
                for (std::size_t j = 0; j < sequence.size(); ++j) {
                    // Identifier 103 gets i = 3, 10, 17, ..., so its entry j = 2 must hold 3 + 7 *
                    // 2 = 17. A frame lost before the end, repeated or swapped breaks the series,
                    // and so does a decoy message.
                    ASSERT_EQ(sequence[j].data, (key - 100) + 7 * j) << key;  // every frame, in order
                    ASSERT_EQ(sequence[j].channel, 1);
                }
            }
            // Frames missing from the end of a sequence would pass the check above; the count
            // catches them.
            EXPECT_EQ(total, frames);
        }
    }
}

TEST(BlfFile, ObjectsOutsideContainers) {
    // Older writers put objects at the top level; one of 102 bytes is followed by 2 of padding.
    const std::string file = file_header() + object(101, 1000, fd64_message(3, 0x1000, 291, "\x01\x02\x03" + std::string(27, '\0'))) +
                             container(object(1, 2000, can_message(1, 0, 1, 291, 9)), true) +
                             object(1, 3000, can_message(1, 0, 1, 291, 10));
    const Decoded d = run(file, 2);
    ASSERT_TRUE(d.data.ok()) << d.data.error();
    const FrameSequence& frames = d.data->frames.at(291);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].data, 0x030201u);
    EXPECT_EQ(frames[1].data, 9u);
    EXPECT_EQ(frames[2].data, 10u);
}

// CANoe 10 leaves the padding out after a test structure object (type 118) of 270 bytes, other
// writers pad to a multiple of 4: the next object is found at the signature within the padding's
// reach, in containers stored either way, with gaps that cross containers and runs.
TEST(BlfFile, ObjectsWithoutTheirPaddingOrPaddedToFour) {
    // A padding of 0 cuts off the 270 % 4 = 2 bytes that object() appends, so the next object
    // starts right at byte 270.
    const std::string test_structure =
        with_padding(object(118, 5, std::string(238, 't')), 0);  // 270 bytes
    ASSERT_EQ(test_structure.size(), 270u);
    std::string stream;
    std::size_t frames = 0;
    for (std::uint32_t i = 0; i < 2000; ++i) {
        // 9 and 40 share no factor, so over 2000 rounds cases 5 and 7 each meet every payload
        // length from 1 to 40, and with it every remainder by 4.
        switch (i % 9) {
            case 2: stream += test_structure; break;
            case 5:
                // Pads up to a multiple of 4 instead of by size % 4. At i = 14 the payload is 15
                // bytes and the object 47: object() would add 3 bytes, this adds 1.
                stream += with_padding(object(65, i, std::string(i % 40 + 1, 'p')),
                                       (4 - (i % 40 + 1) % 4) % 4);
                break;
            case 7: stream += with_padding(object(65, i, std::string(i % 40 + 1, 'q')), 0); break;
            default: break;
        }
        // A frame follows each object above, so a gap that is misread costs a frame that the
        // checks below expect.
        stream += object(1, i * 1000ull, can_message(1, 0, 2, 100 + i % 7, i));
        ++frames;
    }
    for (const std::size_t size : {61u, 270u, 1000u, 4003u}) {
        for (const std::size_t threads : {1u, 2u, 5u}) {
            SCOPED_TRACE(std::to_string(size) + " bytes per container, threads " +
                         std::to_string(threads));
            const Decoded d = run(packed(stream, size), threads);
            ASSERT_TRUE(d.data.ok()) << d.data.error();
            std::size_t total = 0;
            for (const auto& [key, sequence] : d.data->frames) {
                total += sequence.size();
                for (std::size_t j = 0; j < sequence.size(); ++j)
                    ASSERT_EQ(sequence[j].data, (key - 100) + 7 * j) << key;
            }
            EXPECT_EQ(total, frames);
            // Absent or different padding is not damage and must leave no report.
            EXPECT_TRUE(d.reports.empty());
        }
    }
    // Top-level objects too, before and between containers.
    const std::string file = file_header() + test_structure +
                             container(object(1, 2000, can_message(1, 0, 1, 291, 9)), true) +
                             test_structure +
                             with_padding(object(1, 3000, can_message(1, 0, 1, 291, 10)), 0) +
                             container(object(1, 4000, can_message(1, 0, 1, 291, 11)), false);
    const Decoded d = run(file, 2);
    ASSERT_TRUE(d.data.ok()) << d.data.error();
    const FrameSequence& top = d.data->frames.at(291);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].data, 9u);
    EXPECT_EQ(top[1].data, 10u);
    EXPECT_EQ(top[2].data, 11u);
}

TEST(BlfFile, DamagedFilesFailWithTheReason) {
    const std::string frame = object(1, 1, can_message(1, 0, 1, 291, 1));
    std::string not_deflated = container(frame, false);
    // Byte 16 is the low byte of the container's method, after the signature, two 16-bit and two
    // 32-bit fields.
    not_deflated[16] = 2;  // says deflated, holds plain bytes
    struct Case {
        const char* what;
        std::string file;
        const char* reason;
    };
    // The file header ends at byte 144 and `frame` is 48 bytes, so the object after it is due at
    // 192. A gap of four is one more than size % 4 can give. In the last case the literal ends at
    // its zero byte, so the payload is the one byte \1, less than the two of the channel; the 1
    // after it is the header version.
    const std::vector<Case> cases = {
        {"header cut short", "LOGG\x90", "header is cut short"},
        {"container claims 4 GB", file_header() + container(frame, true, 0xFFFFFFF0u),
         "claims 4294967280 bytes"},
        {"unknown method", file_header() + container(frame, false, 0, 5),
         "unknown compression method 5"},
        {"not deflated", file_header() + not_deflated, "damaged"},
        {"claims more than it inflates to", file_header() + container(frame, true, 100),
         "does not inflate to the 100 bytes"},
        {"no signature", file_header() + "LOBX" + std::string(40, '\1'),
         "no object signature at byte 144"},
        {"no signature inside", file_header() + container("XXXX" + frame.substr(4), false),
         "no object signature"},
        // The next signature is looked for only as far as any padding reaches.
        {"a gap of four bytes", file_header() + container(with_padding(frame, 4) + frame, false),
         "no object signature in the log container at byte 144"},
        {"a gap of four bytes at the top", file_header() + with_padding(frame, 4) + frame,
         "no object signature at byte 192"},
        {"object shorter than its fields",
         file_header() + container(object(1, 1, "\1\0", 1), false), "shorter than its fields"},
    };
    for (const Case& c : cases) {
        const Decoded d = run(c.file, 2);
        ASSERT_FALSE(d.data.ok()) << c.what;
        EXPECT_NE(d.data.error().find(c.reason), std::string::npos) << c.what << ": " << d.data.error();
    }
}

// Unlike the damage above, a cut at the end is no failure: the frames before it are kept, and one
// report says where the loss begins.
TEST(BlfFile, AFileCutOffInsideAnObjectKeepsWhatCameBefore) {
    const std::string whole = file_header() + container(object(1, 1, can_message(1, 0, 1, 291, 1)), false) +
                              container(object(1, 2, can_message(1, 0, 1, 291, 2)), true);
    // 144 for the file header, 32 for the container's header and 48 for its object make 224; 80 %
    // 4 = 0 adds no padding.
    const std::size_t second = 144 + container(object(1, 1, can_message(1, 0, 1, 291, 1)), false).size();
    // At most 3 of the 10 bytes cut off are padding, so the second container itself is incomplete.
    const Decoded d = run(whole.substr(0, whole.size() - 10), 2);
    ASSERT_TRUE(d.data.ok()) << d.data.error();
    EXPECT_EQ(d.data->frames.at(291).size(), 1u);
    EXPECT_EQ(d.reports, std::vector<std::string>{"the file ends inside the object at byte " + std::to_string(second) +
                                                  "; it is skipped"});
}

}  // namespace
}  // namespace trovo::blf
