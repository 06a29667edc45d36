// Vector ASC lines, header dates, and whole files with relative time stamps.
#include "expected_frame.hpp"
#include "vector_asc/asc_header.hpp"
#include "vector_asc/vector_asc_line.hpp"
#include "vector_asc/vector_asc_reader.hpp"

#include "collected_reports.hpp"
#include "test_dbc.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace trovo::vector_asc {
namespace {

struct LineCase {
    // A std::string rather than a literal, because the long frames are put together with
    // bytes_from.
    std::string line;
    // Passed to the parser for this line alone; it stands in for what a file's header would have
    // set.
    Settings settings;
    LineKind kind;
    ExpectedFrame frame;  // compared when kind is Frame
};

// "01 02 ... " from `first` on, `count` bytes in hex.
std::string bytes_from(unsigned first, unsigned count) {
    std::string text;
    // Room for two digits and the terminator. The mask below keeps each value to two digits, so a
    // run that passes FF wraps to 00 instead of being cut short.
    char byte[4];
    for (unsigned i = 0; i < count; ++i) {
        std::snprintf(byte, sizeof byte, "%02X", (first + i) & 0xFF);
        // The blank goes before each byte but the first, so bytes_from(1, 3) is "01 02 03" with no
        // blank at either end and the caller sets the spacing around it.
        if (i > 0) text += ' ';
        text += byte;
    }
    return text;
}

// The first member chooses the base of identifiers, lengths and data bytes: 123 read with hex and
// 291 read with dec are the same identifier.
constexpr Settings hex{true, false};
constexpr Settings dec{false, false};

// Four outcomes without a frame are kept apart. Remote and ErrorFrame lines are recognised as
// such, Ignored lines are known but carry nothing to decode, and Unusable ones are those a reader
// reports. Moving a line between the last two changes what a user gets to see, so the table pins
// both down.
TEST(VectorAscLine, FramesAndTheLinesAroundThem) {
    // The first data byte is the lowest: "0a B" gives 0x0B0A. A trailing x or X marks an extended
    // identifier, which gets bit 31, so 18FEF100x becomes 0x98FEF100. A classic line's length
    // above 8 is settled by the bytes present: C with 12 bytes is a CAN FD frame of 12, while C
    // with 8 is a classic frame of 8. A length of 10 is 16, too big for a length code, so 8 bytes
    // are not enough. On a CANFD line the flags field 1000 has bit 12 set and means CAN FD; a
    // field of 0 means a classic frame.
    const std::vector<LineCase> cases = {
        {"   0.015991 1  6F9             Rx   d 8 05 0C 00 00 00 00 00 FF  Length = 111000 "
         "BitCount = 57 ID = 1785",
         hex,
         LineKind::Frame,
         {0.015991, 0xFF0000000000'0C05ull, 0x6F9, 1, 8}},
        {"1.5 2 18FEF100x Rx d 2 0a B", hex, LineKind::Frame, {1.5, 0x0B0A, 0x98FEF100u, 2, 2}},
        {"1.5 2 18FEF100X Tx d 0", hex, LineKind::Frame, {1.5, 0, 0x98FEF100u, 2, 0}},
        {"1.5 3 123 EngineData Rx d 1 FF",
         hex,
         LineKind::Frame,
         {1.5, 0xFF, 0x123, 3, 1}},  // symbolic name
        // A message named instead of numbered: its identifier from "ID =", decimal in either base.
        {"   2.200924 1  Gateway_1  Tx d 3 06 00 00  Length = 888000 BitCount = 77 ID = 272",
         hex,
         LineKind::Frame,
         {2.200924, 0x000006, 272, 1, 3}},
        {"2.5 2 Gateway_2 Rx d 1 0A Length = 888000 BitCount = 77 ID = 88888888x",
         hex,
         LineKind::Frame,
         {2.5, 0x0A, 0x80000000u | 88888888u, 2, 1}},
        {"2.5 1 Gateway_1 Rx d 2 6 255 Length = 888000 BitCount = 77 ID = 272",
         dec,
         LineKind::Frame,
         {2.5, 0xFF06, 272, 1, 2}},
        {"2.5 1 Gateway_1 Rx r", hex, LineKind::Remote, {}},
        // A numbered message keeps its number whatever "ID =" says: the common line is never
        // searched.
        {"1.5 1 123 Rx d 1 01 Length = 888000 BitCount = 77 ID = 999",
         hex,
         LineKind::Frame,
         {1.5, 1, 0x123, 1, 1}},
        {"1.5 1 291 Rx d 3 10 20 255", dec, LineKind::Frame, {1.5, 0xFF140A, 291, 1, 3}},
        {"1.5 1 291x Rx d 1 7", dec, LineKind::Frame, {1.5, 7, 0x80000123u, 1, 1}},
        {"1.5 1 123 Rx d F 1 2 3 4 5 6 7 8",
         hex,
         LineKind::Frame,
         {1.5, 0x0807060504030201ull, 0x123, 1, 8}},
        {"\t1.5\t1\t123\tRx\td\t1\t1\r", hex, LineKind::Frame, {1.5, 1, 0x123, 1, 1}},
        {"1.5 1 123 TxRq d 1 1",
         hex,
         LineKind::Ignored,
         {}},  // a transmit request, not bus traffic
        {"1.5 1 123 Rx r", hex, LineKind::Remote, {}},
        {"1.5 1 123 Rx r 8", hex, LineKind::Remote, {}},
        {"   2.501000 1  ErrorFrame", hex, LineKind::ErrorFrame, {}},
        {"2.5 1 ErrorFrame Flags = 0xe CodeExt = 0x20a2", hex, LineKind::ErrorFrame, {}},
        // CAN FD: channel, direction, id, [name], BRS, ESI, DLC, data length, data, ..., flags
        {"   1.5 CANFD   1 Rx        123                                   1 0 8  8 01 02 03 04 05 "
         "06 07 08 "
         "0 0 1000 0 0 0 0 0",
         hex,
         LineKind::Frame,
         {1.5, 0x0807060504030201ull, 0x123, 1, 8, FrameFlags::Fd | FrameFlags::BitRateSwitch}},
        {"1.5 CANFD 2 Tx 1234x Name 0 1 3 3 AA BB CC",  // no flags field: CAN FD, as the line says
         hex,
         LineKind::Frame,
         {1.5, 0xCCBBAA, 0x80001234u, 2, 3, FrameFlags::Fd | FrameFlags::ErrorPassive}},
        {"1.5 CANFD 1 Rx 123 1 0 9 12 1 2 3 4 5 6 7 8 9 10 11 12",
         hex,
         LineKind::Frame,
         {1.5, 0x0807060504030201ull, 0x123, 1, 12, FrameFlags::Fd | FrameFlags::BitRateSwitch}},
        {"1.5 CANFD 1 Rx 123 0 0 2 2 AA BB 0 0 0 0 0 0 0 0",  // flags without EDL: a classic frame
         hex,
         LineKind::Frame,
         {1.5, 0xBBAA, 0x123, 1, 2}},
        {"1.5 CANFD 1 Rx 123 1 0 f 64 " + bytes_from(1, 64) + " 0 0 3000 0 0 0 0 0",
         hex,
         LineKind::Frame,
         {1.5, 0x0807060504030201ull, 0x123, 1, 64, FrameFlags::Fd | FrameFlags::BitRateSwitch}},
        // python-can writes a frame of more than 8 bytes not marked CAN FD with its byte count as
        // the length, in hex; CANoe writes a classic frame's length code, 8 bytes for 9 to 15.
        {"0.5 1 123 Rx d 40 " + bytes_from(1, 64),
         hex,
         LineKind::Frame,
         {0.5, 0x0807060504030201ull, 0x123, 1, 64, FrameFlags::Fd}},
        {"0.5 1 123 Rx d 10 " + bytes_from(1, 16),
         hex,
         LineKind::Frame,
         {0.5, 0x0807060504030201ull, 0x123, 1, 16, FrameFlags::Fd}},
        {"0.5 1 123 Rx d C " + bytes_from(1, 12),
         hex,
         LineKind::Frame,
         {0.5, 0x0807060504030201ull, 0x123, 1, 12, FrameFlags::Fd}},
        {"0.5 1 123 Rx d C " + bytes_from(1, 8) + "  Length = 111000 BitCount = 57 ID = 291",
         hex,
         LineKind::Frame,
         {0.5, 0x0807060504030201ull, 0x123, 1, 8}},
        {"0.5 1 123 Rx d 10 " + bytes_from(1, 8),
         hex,
         LineKind::Unusable,
         {}},  // 16 bytes said, 8 given
        {"1.5 CANFD 1 Rx 123 0 0 8 0 0 0 10", hex, LineKind::Remote, {}},
        {"1.5 CANFD 1 Rx ErrorFrame", hex, LineKind::ErrorFrame, {}},
        // Lines skipped without a report.
        {"date Sam Mär 14 21:12:40.123 2023", hex, LineKind::Ignored, {}},
        {"base hex  timestamps absolute", hex, LineKind::Ignored, {}},
        {"no internal events logged", hex, LineKind::Ignored, {}},
        {"// version 9.0.0", hex, LineKind::Ignored, {}},
        {"Begin Triggerblock Tue Mar 14 09:12:40.000 pm 2023", hex, LineKind::Ignored, {}},
        {"End TriggerBlock", hex, LineKind::Ignored, {}},
        {"   0.000000 Start of measurement", hex, LineKind::Ignored, {}},
        {"   1.0 1 Statistic: D 0 R 0 XD 0 XR 0 E 0 O 0 B 0.00%", hex, LineKind::Ignored, {}},
        {"   1.0 CAN 1 Status:chip status error active", hex, LineKind::Ignored, {}},
        {"   2.0 1 J1939TP FEE3p 6 0 0 - Rx d 23 A0 0F", hex, LineKind::Ignored, {}},
        {"   3.0 SV: 4 0 1 ::Sys::Var = 3", hex, LineKind::Ignored, {}},
        {"", hex, LineKind::Ignored, {}},
        // Lines that are reported.
        {"1.5 1 12G Rx d 1 1", hex, LineKind::Unusable, {}},    // not a hex identifier
        {"1.5 1 800 Rx d 1 1", hex, LineKind::Unusable, {}},    // above 11 bits without x
        {"1.5 1 123 Rx d 3 1 2", hex, LineKind::Unusable, {}},  // a byte short
        {"1.5 1 123 Rx D 1 1", hex, LineKind::Unusable, {}},    // the decimal dialect's D
        {"1.5 1 123 Rx d 1 100", hex, LineKind::Unusable, {}},  // three hex digits
        {"1.5 1 123 Rx d 1 256", dec, LineKind::Unusable, {}},
        {"1.5 1 1A0 Rx d 1 1", dec, LineKind::Unusable, {}},  // hex in a decimal file
        {"1.5 CANFD 1 Rx 123 2 0 8 8 1", hex, LineKind::Unusable, {}},
        {"2.5 1 Gateway_1 Rx d 1 06", hex, LineKind::Unusable, {}},  // named, no "ID ="
        {"2.5 1 Gateway_1 Rx d 1 06 ID = 2048",
         hex,
         LineKind::Unusable,
         {}},  // above 11 bits without x
        {"2.5 1 Gateway_1 Rx d 1 06 ID = 1A0", hex, LineKind::Unusable, {}},  // "ID =" is decimal
        {"hello", hex, LineKind::Unusable, {}},
    };
    for (const LineCase& c : cases) {
        // Each case gets its own parser, since the settings differ from case to case and nothing
        // may carry over from the line before. It stays alive until the frame has been compared.
        LineParser parser(c.settings);
        const ParsedTextLine got = parser.parse(c.line);
        EXPECT_EQ(got.kind, c.kind) << c.line;
        // Fields are compared only if both sides are frames. A mismatch has been reported just
        // above, and for the other kinds the table holds no values.
        if (got.kind != LineKind::Frame || c.kind != LineKind::Frame) continue;
        expect_frame(got, c.frame, c.line);
    }
}

// The error code capture register, written in binary as the decimal dialect writes it; BLF's
// CAN_ERROR_EXT object of the same frame holds the byte itself (0b10100010 = 162).
TEST(VectorAscLine, ErrorFramesKeepTheirErrorCode) {
    struct Case {
        const char* line;
        // Zero when the line gives no usable code. A written code of 00000000 would look the same.
        std::uint8_t ecc;
        std::uint8_t channel;
    };
    // The digits are bits: 10100010 is 128 + 32 + 2 = 162, and a shorter run such as 1 is just a
    // small number. A digit 2 or a ninth bit spoils the whole code, and nothing is cut down to
    // fit. On a CANFD line the channel is the number after the keyword.
    const std::vector<Case> cases = {
        {"1.592186 1 ErrorFrame\tECC: 10100010", 162, 1},
        {"1.5 2 ErrorFrame ECC:10100010", 162, 2},
        {"1.5 1 Errorframe ECC: 1", 1, 1},
        {"1.5 CANFD 3 Rx ErrorFrame ECC: 00000011", 3, 3},
        // No code, or none that is a byte in binary: the error frame is kept without it.
        {"1.5 1 ErrorFrame", 0, 1},
        {"2.5 1 ErrorFrame Flags = 0xe CodeExt = 0x20a2 Code = 0x2", 0, 1},
        {"1.5 1 ErrorFrame ECC: 10100012", 0, 1},
        {"1.5 1 ErrorFrame ECC: 101000101", 0, 1},
        {"1.5 1 ErrorFrame ECC:", 0, 1},
    };
    for (const Case& c : cases) {
        // The code is read as binary although the parser is set to hexadecimal.
        LineParser parser(hex);
        const ParsedTextLine got = parser.parse(c.line);
        // The error fields below have a meaning only for this kind, so a wrong kind ends the test.
        ASSERT_EQ(got.kind, LineKind::ErrorFrame) << c.line;
        EXPECT_EQ(got.error.ecc, c.ecc) << c.line;
        EXPECT_EQ(got.error.channel, c.channel) << c.line;
    }
}

TEST(VectorAscHeader, DatesInEveryClockAndLanguage) {
    struct Case {
        const char* line;
        // No value when the line holds no valid date.
        std::optional<DateTime> date;
    };
    // In twelve-hour time 9 pm is 21, 12 am is 0 and 12 pm stays 12; an hour of 13 with pm is
    // refused, as are 30 February, a year of two digits and an unknown month. Fractions of a
    // second are dropped, so 59.999 stays at 59. The weekday is not held against the date: 4 March
    // 2023 was a Saturday, yet the line that says Tue is accepted. The German March comes once as
    // UTF-8, with two bytes for its second letter, and once with one.
    const std::vector<Case> cases = {
        {"date Tue Mar 14 09:12:40.123 pm 2023", DateTime{2023, 3, 14, 21, 12, 40}},
        {"date Tue Mar 14 09:12:40 pm 2023", DateTime{2023, 3, 14, 21, 12, 40}},
        {"date Tue Mar 14 12:00:01 am 2023", DateTime{2023, 3, 14, 0, 0, 1}},
        {"date Tue Mar  4 12:00:01 PM 2023", DateTime{2023, 3, 4, 12, 0, 1}},
        {"date Sam Mär 14 21:12:40.123 2023", DateTime{2023, 3, 14, 21, 12, 40}},
        {"date Sam M\xe4r 14 21:12:40 2023", DateTime{2023, 3, 14, 21, 12, 40}},  // Windows-1252
        {"date Mon Okt 02 07:00:00 2023", DateTime{2023, 10, 2, 7, 0, 0}},
        {"date Fre Dez 29 23:59:59.999 2023", DateTime{2023, 12, 29, 23, 59, 59}},
        {"date Die Mai 29 23:59:59 2024", DateTime{2024, 5, 29, 23, 59, 59}},
        {"date Tue Feb 30 09:12:40 pm 2023", std::nullopt},
        {"date Tue Mar 14 13:12:40 pm 2023", std::nullopt},
        {"date Tue Mar 14 09:12:40 pm 23", std::nullopt},
        {"date Tue Foo 14 09:12:40 2023", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_date_line(c.line), c.date) << c.line;
}

using CollectedReports = testing_reports::CollectedReports;

TEST(VectorAscFile, RelativeTimeStampsAddUpExactlyAcrossChunks) {
    // 0.000100 s apart: summed in floating point the last time would drift off 10.0.
    std::string text = "date Tue Mar 14 09:12:40.000 pm 2023\r\nbase hex  timestamps relative\r\n";
    const std::size_t lines = 100000;
    for (std::size_t i = 0; i < lines; ++i) {
        // Each thousandth line is an error frame, giving 100 of them among 99900 data frames.
        // Since i starts at zero, the line's time is (i + 1) times 0.0001 s: the first error frame
        // falls at 0.1 s and the last line at 10.0 s.
        text += i % 1000 == 999 ? "   0.000100 1  ErrorFrame\r\n"
                                : "   0.000100 1  123             Rx   d 1 " + std::string(i % 2 ? "01" : "02") + "\r\n";
    }
    CollectedReports reports;
    DecodeOptions options;
    options.reports = &reports;
    // A relative time depends on the sum of all stamps before it, chunks included. Once the text
    // is cut for the four threads, the times come out right only if each chunk's sum is carried on
    // to the ones after it.
    const auto data = decode(text, 4, testing_dbc::small_database(), options);
    ASSERT_TRUE(data.ok()) << data.error();
    EXPECT_GT(data->chunk_size, 0u);  // cut into chunks
    EXPECT_EQ(data->start_time, (DateTime{2023, 3, 14, 21, 12, 40}));
    const FrameSequence& frames = data->frames.at(0x123);
    // 100000 lines less the 100 error frames.
    ASSERT_EQ(frames.size(), lines - lines / 1000);
    EXPECT_EQ(frames.front().time, 0.0001);
    // The last line is an error frame, so the last data frame is the one before it, the 99999th
    // stamp.
    EXPECT_EQ(frames.back().time, 9.9999);
    EXPECT_EQ(frames[49998 - 49].time, 4.9999);  // line 49998, after 49 error frames
    // Error frames have a list of their own, but their stamps belong to the same running sum. Left
    // out of it, the times of all later frames would fall behind.
    ASSERT_EQ(data->error_frames.size(), lines / 1000);
    EXPECT_EQ(data->error_frames.front().time, 0.1);
    EXPECT_EQ(data->error_frames.back().time, 10.0);
    EXPECT_TRUE(reports.lines.empty());
}

// Relative time stamps that add up past what 63 bits of nanoseconds hold fail the decode, naming
// the line, whether one chunk's own sum or the chunks' total passes the limit.
TEST(VectorAscFile, RelativeTimeStampsThatAddUpPastCenturiesFail) {
    const std::string header =
        "date Tue Mar 14 09:12:40.000 pm 2023\nbase hex  timestamps relative\n";
    const std::string small = "   0.000100 1  123  Rx   d 1 01\n";
    std::string many_then_big = header;
    for (int i = 0; i < 100000; ++i) many_then_big += small;  // 10 s in all, cut into chunks
    // By itself this stamp is within the limit. The 10 s before it bring the sum to 4611686020 s,
    // which is past it, so a check on each chunk's own sum would let it through.
    many_then_big += "   4611686010.000000 1  123  Rx   d 1 01\n" + small;
    struct Case {
        const char* what;
        std::string text;
        // The same text runs on four threads and on one, and both must name the same line: the
        // result may not depend on how the file was cut.
        std::size_t threads;
        const char* failure;  // none: decodes
    };
    const std::vector<Case> cases = {
        {"two stamps of 95 years",
         header + "   3000000000.000000 1  123  Rx   d 1 01\n" + small +
             "   3000000000.000000 1  123  Rx   d 1 01\n" + small,
         1, "the relative time stamps add up to more than 146 years at line 5"},
        {"one stamp beyond nanoseconds",
         header + small + "   9999999999999.000000 1  ErrorFrame\n" + small, 1,
         "the relative time stamps add up to more than 146 years at line 4"},
        {"the chunks' total, not one chunk", many_then_big, 4,
         "the relative time stamps add up to more than 146 years at line 100003"},
        {"the same, read on one thread", many_then_big, 1,
         "the relative time stamps add up to more than 146 years at line 100003"},
        {"just within the limit", header + "   4611686018.000000 1  123  Rx   d 1 01\n", 2,
         nullptr},
    };
    for (const Case& c : cases) {
        CollectedReports reports;
        DecodeOptions options;
        options.reports = &reports;
        const auto data = decode(c.text, c.threads, testing_dbc::small_database(), options);
        if (c.failure == nullptr) {
            ASSERT_TRUE(data.ok()) << c.what << ": " << data.error();
            // Compared exactly: even this close to the limit the seconds come out without a
            // rounding error.
            EXPECT_EQ(data->frames.at(0x123).back().time, 4611686018.0) << c.what;
            continue;
        }
        ASSERT_FALSE(data.ok()) << c.what;
        // The whole message is compared, so its wording and the line number are both fixed by this
        // test.
        EXPECT_EQ(data.error(), c.failure) << c.what;
        // The streamed text is evaluated only when the check fails, that is when there is a line,
        // so front() is not called on an empty list. A failed decode gives its reason through
        // error() and reports no single lines.
        EXPECT_TRUE(reports.lines.empty()) << c.what << ": " << reports.lines.front();
    }
}

TEST(VectorAscFile, CanFdFramesKeepTheirBytesAndUnusableLinesAreReported) {
    // The line at 1.1 promises 64 bytes and holds none, so it must be dropped without disturbing
    // its neighbours. The two 12-byte frames have different identifiers and different contents,
    // which would show if their bytes got mixed up.
    const std::string text =
        "date Tue Mar 14 09:12:40.000 pm 2023\nbase hex  timestamps absolute\n"
        "1.0 1 123 Rx d 1 01\n"
        "1.1 CANFD 1 Rx 123 1 0 F 64\n"
        "1.2 CANFD 1 Rx 123 1 0 9 12 00 01 02 03 04 05 06 07 08 09 0A 0B\n"
        "1.3 CANFD 1 Rx 124 1 0 9 12 10 11 12 13 14 15 16 17 18 19 1A 1B\n"
        "garbage line\n";
    CollectedReports reports;
    DecodeOptions options;
    options.reports = &reports;
    const auto data = decode(text, 2, testing_dbc::small_database(), options);
    ASSERT_TRUE(data.ok()) << data.error();
    const FrameSequence& frames = data->frames.at(0x123);
    // The frames at 1.0 and 1.2; the one at 1.1 leaves no gap, so the long frame has index 1.
    ASSERT_EQ(frames.size(), 2u);
    std::uint8_t scratch[in_frame_bytes];
    // Payloads are looked up by identifier: the store passed in has to be the one for this frame's
    // own identifier.
    const auto bytes = frame_bytes(frames[1], payload_store(*data, 0x123), scratch);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
              (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    ASSERT_EQ(data->frames.at(0x124).size(), 1u);
    // Index 11 is the last of the 12 bytes and lies beyond the first eight, so it is right only if
    // the full payload was kept.
    EXPECT_EQ(frame_bytes(data->frames.at(0x124)[0], payload_store(*data, 0x124), scratch)[11],
              0x1B);
    EXPECT_EQ(data->skipped_lines, 2u);
    // Two threads read the text and their reports may arrive in either order, so they are sorted
    // before the comparison.
    std::sort(reports.lines.begin(), reports.lines.end());
    EXPECT_EQ(reports.lines,
              (std::vector<std::string>{"Couldn't parse line: '1.1 CANFD 1 Rx 123 1 0 F 64'",
                                        "Couldn't parse line: 'garbage line'"}));
    EXPECT_TRUE(data->notes.empty()) << "nothing is skipped for its length";
}

}  // namespace
}  // namespace trovo::vector_asc
