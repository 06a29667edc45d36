// A signal's value in one frame's bytes, for the form that defines it.
#include <trovoplotter/core/frames/signal_value.hpp>

#include <gtest/gtest.h>

namespace trovoplotter {
namespace {

// Describes a signal by start bit, size, byte order, sign and scaling, then reads it from
// hand-written bytes with signal_value and compares the converted result.
dbc::Signal signal(std::uint64_t start_bit, std::uint64_t size, dbc::ByteOrder order,
                   bool is_signed = false, double factor = 1.0, double offset = 0.0) {
    dbc::Signal s;
    s.start_bit = start_bit;
    s.size = size;
    s.byte_order = order;
    s.value_type = is_signed ? dbc::ValueType::Signed : dbc::ValueType::Unsigned;
    s.factor = factor;
    s.offset = offset;
    return s;
}

TEST(SignalValue, ReadsTheRunInEitherByteOrderAndConverts) {
    const BytesAt frame{1.0, {0x12, 0x34, 0xFF}, {}};
    EXPECT_EQ(signal_value(frame, signal(0, 16, dbc::ByteOrder::LittleEndian)), 0x3412);
    // Big-endian start bits name the most significant bit: bit 7 tops byte 0, and the run
    // continues into byte 1.
    EXPECT_EQ(signal_value(frame, signal(7, 16, dbc::ByteOrder::BigEndian)), 0x1234);
    EXPECT_EQ(signal_value(frame, signal(16, 8, dbc::ByteOrder::LittleEndian, true)), -1.0);
    // The high nibble of 0x12 gives the low digit and the low nibble of 0x34 the high one: 0x41,
    // or 65, becoming 42.5.
    EXPECT_EQ(signal_value(frame, signal(4, 8, dbc::ByteOrder::LittleEndian, false, 0.5, 10.0)),
              0x41 * 0.5 + 10.0);
}

TEST(SignalValue, ReadsLongPayloadsToo) {
    BytesAt frame{1.0, std::vector<std::uint8_t>(64, 0), {}};
    frame.bytes[40] = 0xAB;
    EXPECT_EQ(signal_value(frame, signal(320, 8, dbc::ByteOrder::LittleEndian)), 0xAB);
}

}  // namespace
}  // namespace trovoplotter
