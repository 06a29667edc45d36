/*
 * Checks the ASC text parser at two levels: one line turned into a frame, an error frame or
 * nothing usable, and a chunk of lines turned into frames per key, metadata, unknown ids, error
 * frames and reports on stderr. Most chunk tests go through a helper that captures stderr around
 * one call and hands back the output together with the report text. The later tests build large
 * texts whose data bytes encode the line's place, so that a lost, doubled or reordered frame shows
 * in the values.
 */
#include <libtrovo/asc/line_parser.hpp>
#include <libtrovo/parse_chunk.hpp>

#include "test_dbc.hpp"

#include <gtest/gtest.h>

namespace trovo {
namespace {

using asc::LineKind;

// Reports are kept beside the output because parse_chunk writes them to stderr and does not return
// them.
struct Parsed {
    FrameOutput output;
    std::string reports;
};

// The capture takes in the whole process's stderr and must be ended before another starts, so it
// closes right after the call. The output is moved out of the result, and the caller owns it. A
// test that expects parse_chunk to fail has to call it directly, as this helper needs a value.
Parsed parse(std::string_view chunk, const dbc::Database& db = testing_dbc::small_database()) {
    testing::internal::CaptureStderr();
    auto result = parse_chunk(chunk, db);
    std::string reports = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(result.ok()) << result.error();
    return {std::move(result.value()), std::move(reports)};
}

// The line is given without its line feed, but a carriage return belongs to the quoted text, so
// callers with CRLF input have to pass it.
std::string report(std::string_view line) { return "Couldn't parse line: '" + std::string(line) + "'\n"; }

TEST(LineParser, DataFrameLines) {
    struct Case {
        std::string line;
        double time;
        unsigned channel, id, dlc;
        std::uint64_t data;
    };
    // Bytes are decimal and the first is the lowest: 10 20 30 are 0x0A, 0x14, 0x1E and give
    // 0x1E140A. Tokens after the announced bytes are ignored, even "9 zz". The id 2147483939 is
    // 291 with bit 31 set and must come through at full width.
    const std::vector<Case> cases = {
        {" \t 1.500000 1\t291  Rx   D 3  10 20\t30", 1.5, 1, 291, 3, 0x1E140A},
        {"2.0 1 291 Rx D 0", 2.0, 1, 291, 0, 0},
        {"2.0 1 291 Rx D 8 1 2 3 4 5 6 7 8 9 zz", 2.0, 1, 291, 8, 0x0807060504030201},
        {"2.0 1 291 7 7 2 255 1", 2.0, 1, 291, 2, 0x01FF},     // direction and letter: any token
        {"2.0 1 2147483939 Rx D 1 1", 2.0, 1, 2147483939u, 1, 1},
        {"3.0 1 123 Rx D 2 10 20", 3.0, 1, 123, 2, 0x140A},   // hexadecimal-looking log, read as decimal
    };
    for (const Case& c : cases) {
        const asc::ParsedLine p = asc::parse_line(c.line);
        // An assertion, since the frame fields mean nothing for another kind. The times compare
        // exactly because 1.5, 2.0 and 3.0 have exact binary forms.
        ASSERT_EQ(p.kind, LineKind::Frame) << c.line;
        EXPECT_EQ(p.frame.time, c.time) << c.line;
        EXPECT_EQ(p.frame.channel, c.channel) << c.line;
        EXPECT_EQ(p.frame.id, c.id) << c.line;
        EXPECT_EQ(p.frame.dlc, c.dlc) << c.line;
        EXPECT_EQ(p.frame.data, c.data) << c.line;
    }
}

TEST(LineParser, LowEightBitsOfChannelDlcAndBytes) {
    // Modulo 256 the channel 257 becomes 1, the length 258 becomes 2, and the bytes 256 and 511
    // become 0x00 and 0xFF, hence 0xFF00. The length is reduced before it is held against the
    // limit of 8; otherwise 258 would be refused like the 9 in UnusableLines.
    const asc::ParsedLine p = asc::parse_line("2.0 257 291 Rx D 258 256 511");
    ASSERT_EQ(p.kind, LineKind::Frame);
    EXPECT_EQ(p.frame.channel, 1);
    EXPECT_EQ(p.frame.dlc, 2);
    EXPECT_EQ(p.frame.data, 0xFF00u);
}

TEST(LineParser, ErrorFrameLines) {
    struct Case {
        std::string line;
        unsigned channel, ecc;
    };
    // The digits are read as binary with the last one on bit 0: 10100010 is 128 + 32 + 2 = 162.
    // Reading stops at the end of the digits, so a following word does no harm.
    const std::vector<Case> cases = {
        {"2.000000 1  Errorframe ECC: 10100010", 1, 162},
        {"2.000000 1  Errorframe ECC: 0", 1, 0},
        {"2.000000 3 Errorframe ECC:11111111 trailing", 3, 255},
        {"2.000000 1 Errorframe ECC: 2", 1, 2},            // a non-binary digit is ORed in as is
        {"2.000000 1 Errorframe ECC: 100000000", 1, 1},    // the ninth digit lands on bit 0 again
    };
    for (const Case& c : cases) {
        const asc::ParsedLine p = asc::parse_line(c.line);
        ASSERT_EQ(p.kind, LineKind::ErrorFrame) << c.line;
        EXPECT_EQ(p.error_frame.time, 2.0);
        EXPECT_EQ(p.error_frame.channel, c.channel) << c.line;
        EXPECT_EQ(p.error_frame.ecc, c.ecc) << c.line;
    }
}

TEST(LineParser, UnusableLines) {
    // Each line breaks one expectation of the frame or error frame form. The line with length 9
    // does carry nine bytes, so it is the length that rules it out, while "D 3 1 2" has too few
    // bytes and no following line to take one from.
    const char* lines[] = {
        "date Tue Mar 14 09:12:40 pm 2023",
        "base hex  timestamps absolute",
        "1.0 1 291 Rx d 1 1",
        "1.0 1 291 Tx D 1 1",
        "1.0 1 1A0 Rx D 1 1",
        "1.0 1 291x Rx D 1 1",
        "1.0 1 2.5 Rx D 1 1",   // third token a Float
        "1.0 1 Rx Rx D 1 1",
        "1.0 1 D Rx D 1 1",
        "1.0 1 291 Rx D 9 1 2 3 4 5 6 7 8 9",
        "1.0 1 291 Rx D 2 1 2.5",
        "1 1 291 Rx D 1 1",     // time must be a Float
        "1.0 1.0 291 Rx D 1 1",
        "1.0 1 291 Rx D 2.0 1 1",
        "1.0 1 291 Rx D 3 1 2",
        "1.0 1 Errorframe ECC: x",
        "1.0 Errorframe ECC: 1",
        "",
    };
    for (const char* line : lines) EXPECT_EQ(asc::parse_line(line).kind, LineKind::Unusable) << line;
}

TEST(ParseChunk, StoresFramesPerKeyAndReportsTheRest) {
    const Parsed p = parse(
        "date Tue Mar 14 09:12:40 pm 2023\r\n"
        "1.0 1 291 Rx D 1 5\r\n"
        "1.5 1 7 Rx D 1 6\r\n"
        "2.0 1 291 Rx D 1 7\r\n"
        "2.5 1 Errorframe ECC: 10\r\n"
        "3.0 1 291 Rx D 3 1 2\r\n"  // short: the carriage return is an error token
        "3.5 1 7 Rx D 1 8\r\n");
    // Reports come in the order of the lines, carriage returns included. Neither the frames of the
    // unknown id 7 nor the error frame are reported.
    EXPECT_EQ(p.reports, report("date Tue Mar 14 09:12:40 pm 2023\r") + report("3.0 1 291 Rx D 3 1 2\r"));
    ASSERT_EQ(p.output.frames.size(), 2u);
    const FrameSequence& engine = p.output.frames.at(291);
    ASSERT_EQ(engine.size(), 2u);
    EXPECT_EQ(engine[0].data, 5u);
    EXPECT_EQ(engine[1].time, 2.0);
    EXPECT_EQ(p.output.frames.at(7).size(), 2u);
    EXPECT_EQ(p.output.metadata.size(), 1u);
    EXPECT_EQ(p.output.metadata.at(291).signals.size(), 2u);
    // An id the database lacks still has its frames stored; it is listed here and gets no
    // metadata, which is why that map holds one entry for two keys.
    EXPECT_EQ(p.output.unknown_ids, KeySet{7});
    ASSERT_EQ(p.output.error_frames.size(), 1u);
    EXPECT_EQ(p.output.error_frames[0].ecc, 2);
}

TEST(ParseChunk, ShortLineWithBareLineFeedsBorrowsTheNextLine) {
    // The first line announces 3 bytes but has 2; the next line starts with integers, which are
    // taken as its third byte. The next line is still parsed on its own.
    const Parsed p = parse(
        "1.0 1 291 Rx D 3 1 2\n"
        "9 1 291 Rx D 1 4\n"
        "2.0 1 291 Rx D 2 1\n"
        "3.0 1 291 Rx D 1 6\n");
    // The third line is short too, but the next token is 3.0, a Float, which cannot serve as a
    // byte. So it is reported, while the second line fails for its integer time.
    EXPECT_EQ(p.reports, report("9 1 291 Rx D 1 4") + report("2.0 1 291 Rx D 2 1"));
    const FrameSequence& f = p.output.frames.at(291);
    ASSERT_EQ(f.size(), 2u);
    // Bytes 1 and 2 from the first line and the borrowed 9 on top.
    EXPECT_EQ(f[0].data, 0x090201u);
    EXPECT_EQ(f[1].time, 3.0);
}

TEST(ParseChunk, LastLineWithoutLineFeed) {
    const Parsed stored = parse("1.0 1 291 Rx D 1 5\n2.0 1 291 Rx D 1 6");
    EXPECT_EQ(stored.reports, "");
    EXPECT_EQ(stored.output.frames.at(291).size(), 2u);

    // An unterminated last line that parses is stored, as above; one that does not is dropped
    // without a report, unlike the same text with a line feed.
    const Parsed dropped = parse("1.0 1 291 Rx D 1 5\nnot a frame");
    EXPECT_EQ(dropped.reports, "");
    EXPECT_EQ(dropped.output.frames.at(291).size(), 1u);
}

TEST(ParseChunk, ReportsInvalidUtf8Lossily) {
    // The valid pair C3 A9 stays. FF and the cut sequence E2 82 become one U+FFFD each, so the two
    // bytes of the cut sequence share a single replacement.
    const Parsed p = parse("caf\xC3\xA9 \xFF\xE2\x82 ok\n");
    EXPECT_EQ(p.reports, report("caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD ok"));
}

TEST(ParseChunk, MetadataFailureFailsTheChunkOnlyWithFrames) {
    dbc::Database db = testing_dbc::small_database();
    db.attribute_defaults.clear();
    // One capture spans both calls and its text is thrown away, as the unusable "header" line is
    // reported. Without the attribute defaults metadata cannot be built, yet the first chunk
    // succeeds because it stores no frame; a single frame without data bytes makes the second
    // fail.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(parse_chunk("2.0 1 Errorframe ECC: 1\nheader\n", db).ok());
    const auto failed = parse_chunk("2.0 1 Errorframe ECC: 1\n1.0 1 5 Rx D 0\n", db);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().find("Frequency"), std::string::npos);
}

TEST(ParseChunk, ManyInterleavedKeys) {
    // More keys than the lookup cache has slots, interleaved, so slots are evicted and refilled.
    std::string text;
    for (int round = 0; round < 5; ++round) {
        for (unsigned key = 0; key < 300; ++key) {
            // Keys are multiples of 64, from 0 to 19136, so their low six bits are equal. Within a
            // round no key repeats, which leaves 299 others between two frames of the same key.
            text += std::to_string(round) + ".5 1 " + std::to_string(key * 64) + " Rx D 1 " +
                    std::to_string(round) + "\n";
        }
    }
    const Parsed p = parse(text);
    ASSERT_EQ(p.output.frames.size(), 300u);
    for (const auto& [key, frames] : p.output.frames) {
        ASSERT_EQ(frames.size(), 5u);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].id, key);
            // The data byte is the round, so it equals the index only if the five frames kept
            // their order.
            EXPECT_EQ(frames[i].data, i);
        }
    }
    EXPECT_EQ(p.output.unknown_ids.size(), 300u);
}

TEST(ParseChunk, MoreKeysThanGetBlocks) {
    // A worker gives blocks to a few thousand keys; the frames of keys past them go to its overflow
    // list and are filed from there, in the same order.
    constexpr unsigned keys = 70'000;
    std::string text;
    for (int round = 0; round < 2; ++round) {
        for (unsigned key = 0; key < keys; ++key) {
            text += std::to_string(round) + ".5 1 " + std::to_string(key) + " Rx D 1 " + std::to_string(round) + "\n";
        }
    }
    const Parsed p = parse(text);
    ASSERT_EQ(p.output.frames.size(), keys);
    std::size_t wrong = 0;
    for (const auto& [key, frames] : p.output.frames) {
        // Mismatches are counted and checked once, so a fault in the filing gives one failure
        // instead of up to 70000.
        wrong += frames.size() != 2 || frames[0].id != key || frames[1].id != key || frames[0].data != 0 ||
                 frames[1].data != 1;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(ParseChunk, LongChunkKeepsEveryFrameInRunsOfManyBlocks) {
    // Enough short lines that each key fills hundreds of blocks, which become its array in place:
    // every frame must survive, in order.
    constexpr std::uint32_t lines = 700'000;
    const std::uint32_t keys[] = {100, 200, 300};
    std::string text;
    text.reserve(std::size_t{lines} * 24);
    for (std::uint32_t i = 0; i < lines; ++i) {
        text += std::to_string(i) + ".5 1 " + std::to_string(keys[i % 3]) + " Rx D 3 " + std::to_string(i & 0xFF) +
                " " + std::to_string((i >> 8) & 0xFF) + " " + std::to_string(i >> 16) + "\n";
    }
    const Parsed p = parse(text);
    ASSERT_EQ(p.output.frames.size(), 3u);
    for (std::uint32_t k = 0; k < 3; ++k) {
        const FrameSequence& frames = p.output.frames.at(keys[k]);
        // Lines go to the keys in turn, and the division rounds up for the keys that come first:
        // 233334, 233333 and 233333 frames, together 700000.
        ASSERT_EQ(frames.size(), (lines - k + 2) / 3);
        std::size_t wrong = 0;
        for (std::size_t j = 0; j < frames.size(); ++j) {
            const std::uint64_t line = 3 * j + k;
            wrong += frames[j].data != line || frames[j].time != static_cast<double>(line) + 0.5 ||
                     frames[j].id != keys[k] || frames[j].dlc != 3;
        }
        EXPECT_EQ(wrong, 0u) << "key " << keys[k];
    }
}

}  // namespace
}  // namespace trovo
