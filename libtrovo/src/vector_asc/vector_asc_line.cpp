// Vector ASC lines, field by field.
#include "vector_asc_line.hpp"

namespace trovo::vector_asc {

namespace {

bool is_direction(std::string_view w) { return w == "Rx" || w == "Tx" || w == "TxRq"; }

// "6F9" or "18FEF100x": the key, with bit 31 for a trailing x.
bool identifier(std::string_view w, bool hex, std::uint32_t& key) {
    const bool extended = !w.empty() && (w.back() == 'x' || w.back() == 'X');
    if (extended) w.remove_suffix(1);
    std::uint32_t id = 0;
    if (!LineFields::parse_number(w, hex, hex ? 8 : 10, id)) return false;
    if (id > (extended ? 0x1FFFFFFFu : 0x7FFu)) return false;
    key = message_key(id, extended);
    return true;
}

// The key of a frame whose message is named instead of numbered: "ID = 272" or "ID = 88888888x"
// among the fields after the data, always decimal.
bool trailing_identifier(LineFields& fields, std::uint32_t& key) {
    for (std::string_view w = fields.word(); !w.empty(); w = fields.word()) {
        if (w != "ID") continue;
        if (fields.word() != "=") return false;
        return identifier(fields.word(), false, key);
    }
    return false;
}

// "ECC: 10100010" after an error frame: the error code capture register in binary, bit 7 first.
// Error frames without it, or with a value that is no byte in binary, keep 0.
std::uint8_t error_code_capture(LineFields& fields) {
    std::string_view w = fields.word();
    if (!LineFields::starts_with_lower(w, "ecc:")) return 0;
    w.remove_prefix(4);
    if (w.empty()) w = fields.word();
    if (w.empty() || w.size() > 8) return 0;
    unsigned ecc = 0;
    for (const char c : w) {
        if (c != '0' && c != '1') return 0;
        ecc = ecc << 1 | static_cast<unsigned>(c - '0');
    }
    return static_cast<std::uint8_t>(ecc);
}

// `count` data bytes, each handed to `put(index, byte)`; false when the line holds fewer, or
// something else.
template <class Put>
bool data_bytes(LineFields& fields, bool hex, unsigned count, Put put) {
    if (hex) {
        // The common case: two hex digits each, blank-separated.
        const char* p = fields.position();
        const char* end = fields.end();
        for (unsigned i = 0; i < count; ++i) {
            while (p < end && LineFields::blank(*p)) ++p;
            const int high = p < end ? hex_digit(*p) : -1;
            if (high < 0) return false;
            int value = high;
            ++p;
            if (p < end && !LineFields::blank(*p)) {
                const int low = hex_digit(*p);
                if (low < 0) return false;
                value = value << 4 | low;
                ++p;
                if (p < end && !LineFields::blank(*p)) return false;
            }
            put(i, static_cast<unsigned>(value));
        }
        fields.advance(static_cast<std::size_t>(p - fields.position()));
        return true;
    }
    for (unsigned i = 0; i < count; ++i) {
        std::uint32_t byte = 0;
        if (!fields.number(hex, hex ? 2 : 3, byte) || byte > 255) return false;
        put(i, byte);
    }
    return true;
}

// Up to 8 bytes straight into a frame's data: classic frames never go through a byte buffer.
bool data_bytes(LineFields& fields, bool hex, unsigned count, std::uint64_t& data) {
    return data_bytes(fields, hex, count,
                      [&data](unsigned i, unsigned byte) { data = with_byte(data, i, byte); });
}

bool data_bytes(LineFields& fields, bool hex, unsigned count, std::uint8_t* bytes) {
    return data_bytes(fields, hex, count, [bytes](unsigned i, unsigned byte) {
        bytes[i] = static_cast<std::uint8_t>(byte);
    });
}

// Lines without a time stamp that every ASC file has.
bool known_plain_line(std::string_view line) {
    constexpr std::string_view keywords[] = {"date ", "base ", "internal events logged",
                                             "no internal events logged", "begin triggerblock",
                                             "end triggerblock", "//"};
    for (std::string_view k : keywords) {
        if (LineFields::starts_with_lower(line, k)) return true;
    }
    return false;
}

}  // namespace

ParsedTextLine LineParser::parse(std::string_view line) {
    ParsedTextLine out;
    LineFields fields(line);
    if (fields.at_end()) {
        out.kind = LineKind::Ignored;
        return out;
    }
    const char first = fields.peek();
    if (first < '0' || first > '9') {
        if (known_plain_line(std::string_view(fields.position(), static_cast<std::size_t>(fields.end() - fields.position())))) {
            out.kind = LineKind::Ignored;
        }
        return out;
    }
    FixedDecimal stamp;
    if (!fields.fixed(stamp)) return out;
    double time;
    if (settings_.relative) {
        std::int64_t nanoseconds = 0;
        if (!fixed_to_nanoseconds(stamp, nanoseconds) ||
            nanoseconds > relative_limit - relative_sum_) {
            relative_overflow_ = true;
            out.kind = LineKind::Ignored;  // the decode fails; no report for the line
            return out;
        }
        relative_sum_ += nanoseconds;
        time = static_cast<double>(relative_sum_);
    } else {
        time = fixed_to_double(stamp);
    }
    out.kind = LineKind::Ignored;  // an event line unless it is a frame
    const std::string_view second = fields.word();
    if (second == "CANFD") return flexible_data_rate(fields, time);
    std::uint32_t channel = 0;
    if (!LineFields::parse_number(second, false, 3, channel)) return out;
    return classic(fields, second, time);
}

ParsedTextLine LineParser::classic(LineFields& fields, std::string_view channel_word, double time) {
    ParsedTextLine out;
    out.kind = LineKind::Ignored;
    std::uint32_t channel = 0;
    LineFields::parse_number(channel_word, false, 3, channel);
    const std::string_view id_word = fields.word();
    if (LineFields::equals_lower(id_word, "errorframe")) {
        return error_frame_line(time, channel, error_code_capture(fields));
    }
    std::string_view direction = fields.word();
    if (!is_direction(direction)) {
        direction = fields.word();  // after a symbolic name
        if (!is_direction(direction)) return out;  // another event of this channel
    }
    out.kind = LineKind::Unusable;
    const std::string_view type = fields.word();
    if (type == "r") {
        out.kind = LineKind::Remote;  // not stored: its identifier does not matter
        return out;
    }
    if (type != "d") return out;
    std::uint32_t key = 0;
    const bool numbered = identifier(id_word, settings_.hex, key);
    std::uint32_t dlc = 0;
    if (!fields.number(settings_.hex, 2, dlc) || dlc > 64) return out;
    // Up to 8 the field is the number of bytes. Above, CANoe writes a classic frame's data length
    // code (9 to 15 stand for 8 bytes), while python-can writes a longer frame's byte count (a
    // 64-byte frame as "d 40"): the bytes that follow tell which.
    unsigned length = dlc;
    bool long_frame = false;
    if (dlc > 8) {
        const LineFields before = fields;
        long_frame = data_bytes(fields, settings_.hex, dlc, payload_.data());
        if (!long_frame) {
            if (dlc > 15) return out;
            fields = before;
            length = 8;
        }
    }
    std::uint64_t data = 0;
    if (!long_frame && !data_bytes(fields, settings_.hex, length, data)) return out;
    if (!numbered && !trailing_identifier(fields, key)) return out;
    // A transmit request is not traffic on the bus; the frame itself follows as Tx.
    if (direction == "TxRq") return out.kind = LineKind::Ignored, out;
    // More than 8 bytes travel only in CAN FD frames, whatever the line calls it.
    if (long_frame)
        set_frame(out, time, key, channel, {payload_.data(), length}, FrameFlags::Fd);
    else
        set_frame(out, time, key, channel, length, data);
    return out;
}

// "CANFD <channel> <dir> <id> [<symbolic name>] <BRS> <ESI> <DLC> <data length> <data> ...
//  <message duration> <message length> <flags> ...": flags bit 4 marks a remote frame, bit 12 a
// CAN FD frame (EDL), bits 13 and 14 repeat BRS and ESI.
ParsedTextLine LineParser::flexible_data_rate(LineFields& fields, double time) {
    ParsedTextLine out;
    std::uint32_t channel = 0;
    if (!fields.number(false, 3, channel)) return out;
    const std::string_view direction = fields.word();
    if (!is_direction(direction)) return out;
    const std::string_view id_word = fields.word();
    if (LineFields::equals_lower(id_word, "errorframe")) {
        return error_frame_line(time, channel, error_code_capture(fields));
    }
    std::uint32_t key = 0;
    if (!identifier(id_word, settings_.hex, key)) return out;
    std::string_view brs = fields.word();
    if (brs != "0" && brs != "1") brs = fields.word();  // after a symbolic name
    const std::string_view esi = fields.word();
    std::uint32_t dlc = 0, length = 0;
    if ((brs != "0" && brs != "1") || (esi != "0" && esi != "1") || !fields.number(true, 1, dlc) ||
        !fields.number(false, 2, length) || length > 64) {
        return out;
    }
    if (!data_bytes(fields, settings_.hex, length, payload_.data())) return out;
    std::uint32_t duration = 0, bits = 0, flags = 0;
    const bool has_flags = fields.number(false, 10, duration) && fields.number(false, 10, bits) &&
                           fields.number(true, 8, flags);
    if (has_flags && (flags & 0x10) != 0) {
        out.kind = LineKind::Remote;
        return out;
    }
    if (direction == "TxRq") return out.kind = LineKind::Ignored, out;
    // Flags bit 12 (EDL) marks a CAN FD frame; a line with the flags but without it is a classic
    // frame on a CAN FD channel. Without the flags the line is taken for what it is named.
    const bool fd = !has_flags || (flags & 0x1000) != 0 || length > 8;
    FrameFlags frame_flags = fd ? FrameFlags::Fd : FrameFlags::None;
    if (brs == "1") frame_flags = frame_flags | FrameFlags::BitRateSwitch;
    if (esi == "1") frame_flags = frame_flags | FrameFlags::ErrorPassive;
    set_frame(out, time, key, channel, {payload_.data(), length}, frame_flags);
    return out;
}

}  // namespace trovo::vector_asc
