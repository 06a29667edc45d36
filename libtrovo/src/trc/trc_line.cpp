// PEAK trace lines, column by column.
#include "trc_line.hpp"

#include <array>

namespace trovo::trc {

namespace {

// "0300" standard, "18FEF100" extended (more than four digits).
bool identifier(std::string_view w, std::uint32_t& key) {
    std::uint32_t id = 0;
    if (!LineFields::parse_number(w, true, 8, id)) return false;
    // The number of digits decides, not the value: "0300" is standard and "00000300" extended,
    // though both hold 0x300.
    const bool extended = w.size() > 4;
    // Extended identifiers have 29 bits, standard ones 11.
    if (id > (extended ? 0x1FFFFFFFu : 0x7FFu)) return false;
    key = message_key(id, extended);
    return true;
}

// Byte i lands in bits 8*i and up, so "01 02" gives 0x0201. The bytes are ORed in, so data must
// start at 0, and count must not pass 8 or the shift would leave the 64 bits.
bool data_bytes(LineFields& fields, unsigned count, std::uint64_t& data) {
    for (unsigned i = 0; i < count; ++i) {
        const std::string_view w = fields.word();
        const int high = w.size() == 2 ? hex_digit(w[0]) : -1;
        const int low = w.size() == 2 ? hex_digit(w[1]) : -1;
        if (high < 0 || low < 0) return false;
        data |= std::uint64_t(static_cast<unsigned>(high << 4 | low)) << (8 * i);
    }
    return true;
}

// A time offset in milliseconds, as seconds.
bool offset_seconds(std::string_view w, double& seconds) {
    const char* p = w.data();
    const char* end = p + w.size();
    FixedDecimal offset;
    if (!parse_fixed_decimal(p, end, offset) || p != end) return false;
    // Raising the scale by 3 divides by 1000 without touching the digits: 1059.900 ms as 1059900
    // with scale 3 becomes scale 6, or 1.0599 s.
    seconds = fixed_to_double({offset.units, offset.scale + 3});
    return true;
}

}  // namespace

LineParser::LineParser(Layout layout) : layout_(std::move(layout)) {}

ParsedTextLine LineParser::parse(std::string_view line) {
    LineFields fields(line);
    if (fields.at_end() || fields.peek() == ';') return line_of_kind(LineKind::Ignored);
    // Versions 10 to 13 have fixed columns; 20 and 21 follow layout_.columns.
    return layout_.version < 20 ? version_1(fields) : version_2(fields);
}

// Each read consumes a word, so the steps must keep the order of the columns. The version tests
// add the columns that later versions brought: the type from 1.1, the bus from 1.2, the reserved
// word from 1.3.
ParsedTextLine LineParser::version_1(LineFields& fields) const {
    // "N)" offset [bus] [type] id [reserved] length data...
    std::string_view number = fields.word();
    // The bus stays 1 for versions 1.0 and 1.1, which have no bus column.
    std::uint32_t index = 0, bus = 1, key = 0, length = 0;
    double time = 0;
    // At least two characters are required, so that a lone ")" is refused before the bracket is
    // cut off.
    if (number.size() < 2 || number.back() != ')' ||
        !LineFields::parse_number(number.substr(0, number.size() - 1), false, 10, index) ||
        !offset_seconds(fields.word(), time)) {
        return line_of_kind(LineKind::Unusable);
    }
    if (layout_.version >= 12 && !fields.number(false, 3, bus)) return line_of_kind(LineKind::Unusable);
    if (layout_.version >= 11) {
        const std::string_view type = fields.word();
        // Warnings and errors are settled before the identifier is read, so whatever follows the
        // type on such lines cannot make them unusable.
        if (type == "Warng") return line_of_kind(LineKind::Ignored);
        if (type == "Error") return error_frame_line(time, bus);
        if (type != "Rx" && type != "Tx") return line_of_kind(LineKind::Unusable);
    }
    const std::string_view id_word = fields.word();
    // This has to precede identifier(), which would refuse the value as above 0x1FFFFFFF and turn
    // the line into an unusable one.
    if (id_word == "FFFFFFFF") return line_of_kind(LineKind::Ignored);  // bus state information
    // Without this read the "-" of version 1.3 would be taken for the length.
    if (layout_.version >= 13) fields.word();                       // reserved
    if (!identifier(id_word, key) || !fields.number(false, 1, length) || length > 8) {
        return line_of_kind(LineKind::Unusable);
    }
    fields.skip_blanks();
    // The rest is looked at without consuming it, so data_bytes still starts at the first byte.
    // "RTR" and "ERROR" stand in place of the data and would fail there as hex.
    const std::string_view rest(fields.position(), static_cast<std::size_t>(fields.end() - fields.position()));
    if (rest.starts_with("RTR")) return line_of_kind(LineKind::Remote);
    if (rest.starts_with("ERROR")) return error_frame_line(time, bus);
    std::uint64_t data = 0;
    if (!data_bytes(fields, length, data)) return line_of_kind(LineKind::Unusable);
    return frame_line(time, key, bus, length, data);
}

ParsedTextLine LineParser::version_2(LineFields& fields) {
    // The columns in the order the header gives, the data last. Lines other than frames may leave
    // columns out, so they are settled as soon as their type is known.
    double time = 0;
    std::uint32_t bus = 1, key = 0, length = 0, index = 0;
    std::string_view type;
    bool has_time = false, has_id = false, has_length = false;
    bool length_is_code = false;  // the 'l' column holds the data length code, 'L' the bytes
    for (const char column : layout_.columns) {
        // Leaving before a word is read keeps the fields at the first data byte, where the loop at
        // the end goes on.
        if (column == 'D') break;
        const std::string_view w = fields.word();
        // Once the type names a line that is no frame, later words are read and dropped until the
        // bus column. A bus that is no number falls back to 1 here, while for a frame it makes the
        // line unusable.
        if (type == "ER" || type == "ST" || type == "EC" || type == "EV") {
            if (column != 'B') continue;
            if (!LineFields::parse_number(w, false, 3, bus)) bus = 1;
            break;
        }
        switch (column) {
            case 'N':
                if (!LineFields::parse_number(w, false, 10, index)) return line_of_kind(LineKind::Unusable);
                break;
            case 'O':
                if (!offset_seconds(w, time)) return line_of_kind(LineKind::Unusable);
                has_time = true;
                break;
            case 'T': type = w; break;
            case 'B':
                if (!LineFields::parse_number(w, false, 3, bus)) return line_of_kind(LineKind::Unusable);
                break;
            case 'I':
                if (!identifier(w, key)) return line_of_kind(LineKind::Unusable);
                has_id = true;
                break;
            case 'L':
            case 'l':
                if (!LineFields::parse_number(w, false, 2, length)) return line_of_kind(LineKind::Unusable);
                has_length = true;
                // The letter of the column decides how the number is read: 9 under 'L' is nine
                // bytes, but under 'l' in a CAN FD frame it is the code for 12.
                length_is_code = column == 'l';
                break;
            default: break;  // direction, reserved
        }
    }
    if (!has_time) return line_of_kind(LineKind::Unusable);
    if (type == "ER") return error_frame_line(time, bus);
    if (type == "ST" || type == "EC" || type == "EV") return line_of_kind(LineKind::Ignored);
    const bool fd = type == "FD" || type == "FB" || type == "FE" || type == "BI";
    // An unknown or missing type ends here. Remote frames pass the same test, so they too need an
    // identifier and a length.
    if ((!fd && type != "DT" && type != "RR") || !has_id || !has_length) return line_of_kind(LineKind::Unusable);
    if (type == "RR") return line_of_kind(LineKind::Remote);
    // A classic frame holds 8 bytes at most; a CAN FD one up to 64, its code standing for them.
    if (!fd && length > 8) return line_of_kind(LineKind::Unusable);
    // Two digits allow codes up to 99, but only 0 to 15 exist. A larger one becomes 65 so that the
    // next check refuses it.
    if (fd && length_is_code) length = length <= 15 ? fd_length_of_dlc(length) : 65;
    // The limit is also the size of payload_, which the loop below fills without a check of its
    // own.
    if (length > 64) return line_of_kind(LineKind::Unusable);
    FrameFlags flags = FrameFlags::None;
    if (fd) {
        flags = FrameFlags::Fd;
        // BI appears in both tests because it carries both flags.
        if (type == "FB" || type == "BI") flags = flags | FrameFlags::BitRateSwitch;
        if (type == "FE" || type == "BI") flags = flags | FrameFlags::ErrorPassive;
    }
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::string_view w = fields.word();
        const int high = w.size() == 2 ? hex_digit(w[0]) : -1;
        const int low = w.size() == 2 ? hex_digit(w[1]) : -1;
        if (high < 0 || low < 0) return line_of_kind(LineKind::Unusable);
        payload_[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    // The span points into payload_, so the result has to be used before this parser reads another
    // frame. Classic frames of version 2 take this way too, unlike those of version_1, which are
    // packed into an integer.
    return frame_line(time, key, bus, std::span<const std::uint8_t>(payload_.data(), length),
                      flags);
}

}  // namespace trovo::trc
