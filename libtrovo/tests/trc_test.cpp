// PEAK trace lines of every file version, and the header that says which.
#include "expected_frame.hpp"
#include "trc/trc_header.hpp"
#include "trc/trc_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trovo::trc {
namespace {

struct LineCase {
    // Says how the line's columns are to be read; the same text can mean something else under
    // another version.
    Layout layout;
    const char* line;
    LineKind kind;
    ExpectedFrame frame;  // compared when kind is Frame or ErrorFrame (time, channel)
};

TEST(TrcLine, EveryVersionsColumns) {
    // The number is ten times the file version. Versions 2.0 and 2.1 also need the letters of
    // their columns, written without commas; the 1.x layouts are given none.
    const Layout v10{10, ""}, v11{11, ""}, v12{12, ""}, v13{13, ""}, v20{20, "NOTIdlD"}, v21{21, "NOTBIdRLD"};
    // Times are written in milliseconds and expected in seconds: 1841 becomes 1.841. The first
    // data byte is the lowest, so AA BB is 0xBBAA, and of a longer frame only the first eight
    // bytes appear in the number. An identifier of eight digits is extended and gets bit 31:
    // 18EF1234 becomes 0x98EF1234. Layouts without a bus column report channel 1. Column l holds a
    // length code, where 9 means 12 bytes, while column L holds the byte count itself.
    const std::vector<LineCase> cases = {
        {v10,
         "     1)      1841  0001  8  00 00 00 00 00 00 00 0F",
         LineKind::Frame,
         {1.841, 0x0F00000000000000ull, 1, 1, 8}},
        {v10,
         "     2)      1842  0008  4  ERROR 00 19 08 08",
         LineKind::ErrorFrame,
         {1.842, 0, 0, 1, 0}},
        {v10, "     3)      1843  FFFFFFFF  4  00 00 00 04  ------BUSLIGHT", LineKind::Ignored, {}},
        {v10, "     4)      1844  0100  3  RTR", LineKind::Remote, {}},
        {v10,
         "     5)      1845  18EF1234  2  AB CD",
         LineKind::Frame,
         {1.845, 0xCDAB, 0x98EF1234u, 1, 2}},
        {v11,
         "     1)      1059.9  Rx     0300  8  00 00 00 00 04 00 00 01",
         LineKind::Frame,
         {1.0599, 0x0100000400000000ull, 0x300, 1, 8}},
        {v11, "     2)      7468.9  Tx     0000  8  RTR", LineKind::Remote, {}},
        {v11,
         "     3)      7469.0  Warng  FFFFFFFF  4  00 00 00 08  BUSHEAVY",
         LineKind::Ignored,
         {}},
        {v11,
         "     4)      7470.0  Error  0008  4  00 19 08 08",
         LineKind::ErrorFrame,
         {7.47, 0, 0, 1, 0}},
        {v12,
         "     1)      1059.900 2  Rx     0300  1  05",
         LineKind::Frame,
         {1.0599, 5, 0x300, 2, 1}},
        {v13,
         "     1)      1059.900 2  Rx        0300 -  1    05",
         LineKind::Frame,
         {1.0599, 5, 0x300, 2, 1}},
        {v20,
         "      1      1059.900 DT     0300 Rx 2  AA BB",
         LineKind::Frame,
         {1.0599, 0xBBAA, 0x300, 1, 2}},
        {v20,
         "      2      1059.901 FD 18EF1234 Rx 9  01 00 00 00 00 00 00 00 00 00 00 0C",
         LineKind::Frame,
         {1.059901, 1, 0x98EF1234u, 1, 12, FrameFlags::Fd}},  // the DLC code 9: 12 bytes
        {v20,
         "      2      1059.901 FB 18EF1234 Rx 2  AA BB",
         LineKind::Frame,
         {1.059901, 0xBBAA, 0x98EF1234u, 1, 2, FrameFlags::Fd | FrameFlags::BitRateSwitch}},
        {v20, "      3      1059.902 ST          Rx    00 00 00 08", LineKind::Ignored, {}},
        {v21,
         "      1      1059.900 DT  3     0300 Rx -  2    AA BB",
         LineKind::Frame,
         {1.0599, 0xBBAA, 0x300, 3, 2}},
        {v21,
         "      2      1059.900 FB  1 18EF1234 Tx -  3    01 02 03",
         LineKind::Frame,
         {1.0599, 0x030201, 0x98EF1234u, 1, 3, FrameFlags::Fd | FrameFlags::BitRateSwitch}},
        {v21,
         "      3      1059.900 BI  1     0300 Rx - 12    01 02 03 04 05 06 07 08 09 0A 0B 0C",
         LineKind::Frame,
         {1.0599, 0x0807060504030201ull, 0x300, 1, 12,
          FrameFlags::Fd | FrameFlags::BitRateSwitch | FrameFlags::ErrorPassive}},
        {v21,
         "      3      1059.900 FE  1     0300 Rx - 64    00",
         LineKind::Unusable,
         {}},  // 63 bytes short
        {v21,
         "      3      1059.900 DT  1     0300 Rx - 12    01 02 03 04 05 06 07 08 09 0A 0B 0C",
         LineKind::Unusable,
         {}},  // a classic frame of 12 bytes
        {v21, "      4      1059.900 RR  1     0300 Rx -  8", LineKind::Remote, {}},
        {v21,
         "      5      1059.900 ER  1 -        Rx -  5  04 00 02 00 00",
         LineKind::ErrorFrame,
         {1.0599, 0, 0, 1, 0}},
        {v21, "      6      1059.900 EC  1 -        Rx -  2  02 02", LineKind::Ignored, {}},
        {v21, "; a comment", LineKind::Ignored, {}},
        {v21, "", LineKind::Ignored, {}},
        {v21,
         "      7      1059.900 DT  1     0300 Rx -  3    AA BB",
         LineKind::Unusable,
         {}},  // a byte short
        {v21,
         "      8      1059.900 DT  1     0800 Rx -  0",
         LineKind::Unusable,
         {}},  // above 11 bits
        {v21, "      9      1059.900 XX  1     0300 Rx -  0", LineKind::Unusable, {}},
        {v21, "     10      1059.9x0 DT  1     0300 Rx -  0", LineKind::Unusable, {}},
        {v11,
         "     1       1059.9  Rx     0300  0",
         LineKind::Unusable,
         {}},  // no ")" after the number
    };
    for (const LineCase& c : cases) {
        LineParser parser(c.layout);  // holds a long frame's bytes while they are checked
        const ParsedTextLine got = parser.parse(c.line);
        // An expectation, so that one wrong line does not hide the results of those after it.
        EXPECT_EQ(got.kind, c.kind) << c.line;
        // With the wrong kind the remaining fields mean nothing, and comparing them would only
        // bury the real failure.
        if (got.kind != c.kind) continue;
        if (c.kind == LineKind::Frame) {
            expect_frame(got, c.frame, c.line);
        } else if (c.kind == LineKind::ErrorFrame) {
            // An error frame is checked for time and channel alone; the zeros in its table entry
            // are placeholders. Times must match to the last bit, so 1842 milliseconds have to
            // give the same double as the literal 1.842.
            EXPECT_EQ(got.error.time, c.frame.time) << c.line;
            EXPECT_EQ(got.error.channel, c.frame.channel) << c.line;
        }
    }
}

TEST(TrcHeader, VersionColumnsAndStartTime) {
    // The start time counts days from 30 December 1899. Day 44999 is 14 March 2023, and
    // 0.8837962963 of a day is 76360 seconds, which is 21:12:40. The readable start time below it
    // names another year on purpose, to show which of the two is used.
    const auto v21 = read_header(";$FILEVERSION=2.1\r\n;$STARTTIME=44999.88379629630\r\n;$COLUMNS=N,O,T,B,I,d,R,L,D\r\n"
                                 ";   Start time: 01.01.2000 00:00:00.000.0\r\n      1 0.0 DT 1 0300 Rx - 0\r\n");
    ASSERT_TRUE(v21);
    EXPECT_TRUE(v21->has_version);
    EXPECT_EQ(v21->layout.version, 21u);
    EXPECT_EQ(v21->layout.columns, "NOTBIdRLD");
    EXPECT_EQ(v21->start_time, (DateTime{2023, 3, 14, 21, 12, 40}));  // $STARTTIME wins

    // Without a $COLUMNS line, version 2.0 falls back to its usual columns. The fraction
    // 0.8339742292 is 72055.37 seconds, and the part below a second is dropped: 20:00:55. The text
    // ends with the header, so no data line is needed.
    const auto v20 = read_header(";$FILEVERSION=2.0\n;$STARTTIME=39414.8339742292\n");
    ASSERT_TRUE(v20);
    EXPECT_EQ(v20->layout.columns, "NOTIdlD");
    EXPECT_EQ(v20->start_time, (DateTime{2007, 11, 28, 20, 0, 55}));

    // A header that names no version is read as 1.0, with has_version telling this apart from a
    // stated one. The start time then comes from the readable line, day before month: 11.09. is 11
    // September.
    const auto v10 = read_header(";####\r\n;   Start time: 11.09.2002 16:00:20.682\r\n     1)  1841  0001  0\r\n");
    ASSERT_TRUE(v10);
    EXPECT_FALSE(v10->has_version);
    EXPECT_EQ(v10->layout.version, 10u);
    EXPECT_EQ(v10->start_time, (DateTime{2002, 9, 11, 16, 0, 20}));

    // A version outside the known ones gives no header at all, and neither does a column order
    // that cannot be parsed: the number of data bytes varies, so a column behind them would have
    // no fixed place.
    EXPECT_FALSE(read_header(";$FILEVERSION=3.0\n"));
    EXPECT_FALSE(read_header(";$FILEVERSION=2.1\n;$COLUMNS=N,O,T,D,I\n"));  // data not last
}

}  // namespace
}  // namespace trovo::trc
