// Where a data set files a message: its identifier as a message key (extended identifiers carry
// bit 31), and, for a message whose frames must come from one channel, that channel. Most messages
// take their frames from every channel and are filed under the identifier alone; a database bound
// to a channel, and an identifier no database describes in a log of several channels, file the
// frames of each channel apart, so that one identifier on two buses stays two messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace trovo {

using MessageKey = std::uint64_t;

// Bits 32..40 hold the channel plus one; 0 means every channel.
constexpr MessageKey message_key(std::uint32_t identifier,
                                 std::optional<std::uint8_t> channel = std::nullopt) {
    return channel ? identifier | ((MessageKey{*channel} + 1) << 32) : identifier;
}

constexpr std::uint32_t identifier_of(MessageKey key) { return static_cast<std::uint32_t>(key); }

constexpr std::optional<std::uint8_t> channel_of(MessageKey key) {
    const auto slot = static_cast<unsigned>((key >> 32) & 0x1FF);
    if (slot == 0) return std::nullopt;
    return static_cast<std::uint8_t>(slot - 1);
}

// The order messages are listed in: by identifier as an unsigned number, then by channel, the
// message of every channel first.
constexpr bool identifier_order(MessageKey a, MessageKey b) {
    return identifier_of(a) != identifier_of(b) ? identifier_of(a) < identifier_of(b) : a < b;
}

// "0x" and the identifier key in upper-case hexadecimal, bit 31 included: "0x1A0", "0x98FEF100".
std::string key_in_hex(std::uint32_t identifier);

}  // namespace trovo
