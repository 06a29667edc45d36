// candump -l lines.
#include "candump/candump_line.hpp"
#include "expected_frame.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trovo::candump {
namespace {

TEST(CandumpLine, FramesRemoteFdAndErrorFrames) {
    constexpr FrameFlags fd_brs = FrameFlags::Fd | FrameFlags::BitRateSwitch;
    struct Case {
        std::string line;
        LineKind kind;
        ExpectedFrame frame;  // time relative to 1436509052.000000
    };
    // Data values have the first byte lowest: 2A 36 6C 2B BA becomes 0xBA2B6C362A, and for longer
    // frames they hold the first eight bytes. Eight identifier digits mean an extended one, which
    // sets bit 31: 12345678 becomes 0x92345678. The digit after ## holds flags, not data: 0 gives
    // plain Fd, 1 adds BitRateSwitch, 3 ErrorPassive as well. The 128 digits after it are thus 64
    // bytes, and 130 are one byte too many.
    const std::vector<Case> cases = {
        {"(1436509052.249713) vcan0 044#2A366C2BBA",
         LineKind::Frame,
         {0.249713, 0xBA2B6C362Aull, 0x044, 0, 5}},
        {"(1436509052.249713) can1 12345678#01 R",
         LineKind::Frame,
         {0.249713, 1, 0x92345678u, 0, 1}},
        {"(1436509052.5) can1 00000123#11.22 T",
         LineKind::Frame,
         {0.5, 0x2211, 0x80000123u, 0, 2}},  // extended, low value
        {"(1436509053.000000) can0 7FF#", LineKind::Frame, {1.0, 0, 0x7FF, 0, 0}},
        {"(1436509053.000000) can0 123##1AABBCC",
         LineKind::Frame,
         {1.0, 0xCCBBAA, 0x123, 0, 3, fd_brs}},
        {"(1436509053.000000) can0 123#1122334455667788_C",
         LineKind::Frame,
         {1.0, 0x8877665544332211ull, 0x123, 0, 8}},
        {"(1436509053.000000) can0 123##0112233445566778899AABBCC",
         LineKind::Frame,
         {1.0, 0x8877665544332211ull, 0x123, 0, 12, FrameFlags::Fd}},
        {"(1436509053.000000) can0 123##3" + std::string(128, '7'),
         LineKind::Frame,
         {1.0, 0x7777777777777777ull, 0x123, 0, 64, fd_brs | FrameFlags::ErrorPassive}},
        {"(1436509053.000000) can0 123##0" + std::string(130, '7'),
         LineKind::Unusable,
         {}},  // 65 bytes
        {"(1436509053.000000) can0 123#R", LineKind::Remote, {}},
        {"(1436509053.000000) can0 123#R5 R", LineKind::Remote, {}},
        {"(1436509053.000000) can0 20000080#0000000000000000",
         LineKind::ErrorFrame,
         {1.0, 0, 0, 0, 0}},
        // As for can-utils, a line that does not start with "(" is a comment; blanks may come
        // first.
        {"   ", LineKind::Ignored, {}},
        {"", LineKind::Ignored, {}},
        {"# candump -l vcan0", LineKind::Ignored, {}},
        {"1436509053.000000 can0 123#11", LineKind::Ignored, {}},
        {"  (1436509053.000000) can0 123#11", LineKind::Frame, {1.0, 0x11, 0x123, 0, 1}},
        {"(1436509053.000000) can0 12#11", LineKind::Unusable, {}},    // two digits: neither kind
        {"(1436509053.000000) can0 123#112", LineKind::Unusable, {}},  // half a byte
        {"(1436509053.000000) can0 123#112233445566778899",
         LineKind::Unusable,
         {}},  // nine classic bytes
        {"(1436509053.000000) can0 123#11 X", LineKind::Unusable, {}},
        {"(1436509053.000000) can0", LineKind::Unusable, {}},
    };
    // The start time in whole nanoseconds, which is taken off each time stamp: a line at
    // 1436509053.000000 must give 1.0.
    LineParser parser(1436509052'000000000);
    for (const Case& c : cases) {
        const ParsedTextLine got = parser.parse(c.line);
        // EXPECT rather than ASSERT, so that one wrong line does not hide the results of those
        // after it.
        EXPECT_EQ(got.kind, c.kind) << c.line;
        // Both kinds are tested, so a line taken for the wrong kind fails once above, without a
        // comparison of values that do not belong to its kind.
        if (got.kind == LineKind::Frame && c.kind == LineKind::Frame) {
            expect_frame(got, c.frame, c.line);
        } else if (got.kind == LineKind::ErrorFrame && c.kind == LineKind::ErrorFrame) {
            // Of an error frame's row only the time is compared; its other values are not looked
            // at.
            EXPECT_EQ(got.error.time, c.frame.time) << c.line;
        }
    }
}

}  // namespace
}  // namespace trovo::candump
