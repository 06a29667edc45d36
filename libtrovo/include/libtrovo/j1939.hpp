// J1939 identifiers: a 29-bit identifier is a priority (3 bits), a parameter group number (data
// page bits and the PDU format and specific bytes) and the sender's source address. In PDU1
// format (PDU format below 240) the PDU specific byte is a destination address and not part of
// the parameter group number; in PDU2 format it is.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace trovo::j1939 {

inline constexpr std::uint32_t extended_flag = 0x80000000u;  // of a message key
inline constexpr std::uint8_t global_address = 255;

struct Identifier {
    std::uint8_t priority = 0;
    std::uint32_t pgn = 0;  // with PDU specific 0 in PDU1 format
    std::uint8_t pdu_format = 0;
    std::uint8_t pdu_specific = 0;  // the destination address in PDU1 format
    std::uint8_t source = 0;

    constexpr bool pdu1() const { return pdu_format < 240; }
};

// The fields of a 29-bit identifier (a message key's bit 31 is ignored).
constexpr Identifier split(std::uint32_t id) {
    Identifier f;
    f.priority = static_cast<std::uint8_t>((id >> 26) & 7);
    f.pdu_format = static_cast<std::uint8_t>(id >> 16);
    f.pdu_specific = static_cast<std::uint8_t>(id >> 8);
    f.source = static_cast<std::uint8_t>(id);
    const std::uint32_t page = (id >> 24) & 3;  // extended data page, data page
    f.pgn = page << 16 | std::uint32_t{f.pdu_format} << 8 | (f.pdu1() ? 0u : f.pdu_specific);
    return f;
}

// The message key of a frame of parameter group `pgn` from `source` to `destination` (used in
// PDU1 format only) at `priority`.
constexpr std::uint32_t key_of(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination,
                               std::uint8_t source) {
    const bool pdu1 = ((pgn >> 8) & 0xFF) < 240;
    const std::uint32_t group = pdu1 ? (pgn & 0x3FF00u) | destination : pgn & 0x3FFFFu;
    return extended_flag | std::uint32_t{priority & 7u} << 26 | group << 8 | source;
}

// A source address as it is written: "0x21".
inline std::string address_text(std::uint8_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", address);
    return text;
}

// The parameter groups of the transport protocol: connection management and data transfer.
inline constexpr std::uint32_t tp_cm_pgn = 0xEC00;
inline constexpr std::uint32_t tp_dt_pgn = 0xEB00;

}  // namespace trovo::j1939
