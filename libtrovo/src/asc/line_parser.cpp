// The two line grammars of the decimal ASC dialect:
//   data frame:  Float time, Integer channel, Integer id, any, any, Integer dlc, dlc Integer bytes
//   error frame: Float time, Integer channel, Errorframe, Integer error code capture bits
#include <libtrovo/asc/line_parser.hpp>

#include <libtrovo/asc/scanner.hpp>

#include "common_line.hpp"

namespace trovo::asc {

std::uint8_t ecc_from_decimal(std::uint32_t written) noexcept {
    std::uint8_t ecc = 0;
    for (unsigned position = 0; written != 0; ++position, written /= 10) {
        ecc = static_cast<std::uint8_t>(ecc | ((written % 10) << (position % 8)));
    }
    return ecc;
}

namespace {

ParsedLine parse_scanned_line(std::string_view text) noexcept {
    ParsedLine line;
    Scanner scanner(text);
    ScanResult t1 = scanner.next();
    if (t1.status != ScanStatus::Token || t1.token.kind != TokenKind::Float) return line;
    ScanResult t2 = scanner.next();
    if (t2.status != ScanStatus::Token || t2.token.kind != TokenKind::Integer) return line;
    ScanResult t3 = scanner.next();
    if (t3.status != ScanStatus::Token) return line;

    if (t3.token.kind == TokenKind::Integer) {
        if (scanner.next().status != ScanStatus::Token) return line;  // direction, not stored
        if (scanner.next().status != ScanStatus::Token) return line;  // frame letter, not stored
        ScanResult t6 = scanner.next();
        if (t6.status != ScanStatus::Token || t6.token.kind != TokenKind::Integer) return line;
        const unsigned dlc = t6.token.integer & 0xFF;
        if (dlc > 8) return line;
        std::uint64_t data = 0;
        for (unsigned i = 0; i < dlc; ++i) {
            ScanResult byte = scanner.next();
            if (byte.status != ScanStatus::Token || byte.token.kind != TokenKind::Integer) return line;
            data |= std::uint64_t{byte.token.integer & 0xFF} << (8 * i);
        }
        line.kind = LineKind::Frame;
        line.frame.time = t1.token.number;
        line.frame.data = data;
        line.frame.id = t3.token.integer;
        line.frame.channel = static_cast<std::uint8_t>(t2.token.integer);
        line.frame.dlc = static_cast<std::uint8_t>(dlc);
        return line;
    }
    if (t3.token.kind == TokenKind::Errorframe) {
        ScanResult t4 = scanner.next();
        if (t4.status != ScanStatus::Token || t4.token.kind != TokenKind::Integer) return line;
        line.kind = LineKind::ErrorFrame;
        line.error_frame.time = t1.token.number;
        line.error_frame.channel = static_cast<std::uint8_t>(t2.token.integer);
        line.error_frame.ecc = ecc_from_decimal(t4.token.integer);
        return line;
    }
    return line;  // a Float, Rx or D in the identifier position
}

}  // namespace

// Nearly every line of a log takes the shortcut; whatever it does not know, the scanner decides.
ParsedLine parse_line(std::string_view text) noexcept {
    ParsedLine line;
    if (common_line::parse(text.data(), text.data() + text.size(), line)) return line;
    return parse_scanned_line(text);
}

}  // namespace trovo::asc
