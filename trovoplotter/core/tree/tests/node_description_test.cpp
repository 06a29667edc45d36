// Tooltip texts of the signal tree: identifiers as filed and as the bus carries them.
#include <trovoplotter/core/tree/node_description.hpp>

#include <gtest/gtest.h>

namespace trovoplotter {
namespace {

TEST(NodeDescription, IdentifiersShowTheExtendedValueWithoutBit31) {
    struct Case {
        std::uint32_t key;
        const char* hex;
        const char* description;
    };
    const Case cases[] = {
        {0x0, "0x0", "Identifier: 0x0"},
        {0x123, "0x123", "Identifier: 0x123"},
        {0x7FF, "0x7FF", "Identifier: 0x7FF"},
        {0x98FEF100, "0x98FEF100", "Identifier: 0x98FEF100 (extended, 29-bit 0x18FEF100)"},
        {0x80000100, "0x80000100", "Identifier: 0x80000100 (extended, 29-bit 0x100)"},
        {0x9FFFFFFF, "0x9FFFFFFF", "Identifier: 0x9FFFFFFF (extended, 29-bit 0x1FFFFFFF)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_in_hex(c.key), c.hex);
        EXPECT_EQ(identifier_description(c.key), c.description);
    }
}

TEST(NodeDescription, SignalNamesItsUnitAndMessage) {
    const MessageNode message{"0x98FEF100  EEC1", {}, NodeId::message(0x98FEF100), "EEC1"};
    const SignalNode with_unit{"EngineSpeedWithAVeryLongNameIndeed", NodeId::signal(0x98FEF100, 0), "rpm"};
    const SignalNode without_unit{"Mode", NodeId::signal(0x98FEF100, 1), ""};
    EXPECT_EQ(signal_description(message, with_unit),
              "EngineSpeedWithAVeryLongNameIndeed [rpm]\n"
              "Message: EEC1\n"
              "Identifier: 0x98FEF100 (extended, 29-bit 0x18FEF100)");
    EXPECT_EQ(signal_description(message, without_unit),
              "Mode\nMessage: EEC1\nIdentifier: 0x98FEF100 (extended, 29-bit 0x18FEF100)");
    EXPECT_EQ(message_description(message), "Message: EEC1\nIdentifier: 0x98FEF100 (extended, 29-bit 0x18FEF100)");
    MessageNode fd = message;
    fd.details = "64 bytes, ExtendedCAN_FD";
    EXPECT_EQ(message_description(fd),
              "Message: EEC1\nIdentifier: 0x98FEF100 (extended, 29-bit 0x18FEF100)\n64 bytes, "
              "ExtendedCAN_FD");
}

}  // namespace
}  // namespace trovoplotter
