// candump -l lines, field by field.
#include "candump_line.hpp"

namespace trovo::candump {

namespace {

constexpr std::uint32_t error_flag = 0x20000000u;

int hex(char c) { return LineFields::digit_value(c, true); }

}  // namespace

bool line_time(std::string_view line, std::int64_t& nanoseconds) {
    LineFields fields(line);
    fields.skip_blanks();
    if (fields.peek() != '(') return false;
    fields.advance(1);
    const char* p = fields.position();
    FixedDecimal stamp;
    if (!parse_fixed_decimal(p, fields.end(), stamp) || p == fields.end() || *p != ')') return false;
    return fixed_to_nanoseconds(stamp, nanoseconds);
}

ParsedTextLine LineParser::parse(std::string_view line) const {
    ParsedTextLine out;
    LineFields fields(line);
    if (fields.at_end()) {
        out.kind = LineKind::Ignored;
        return out;
    }
    std::int64_t stamp = 0;
    if (!line_time(line, stamp)) return out;
    fields.word();  // the time stamp, read above
    if (fields.word().empty()) return out;  // the interface
    const std::string_view frame = fields.word();
    const std::string_view direction = fields.word();
    if (!(direction.empty() || direction == "R" || direction == "T") || !fields.at_end()) return out;

    const std::size_t hash = frame.find('#');
    std::uint32_t id = 0;
    if (hash == std::string_view::npos || (hash != 3 && hash != 8) ||
        !LineFields::parse_number(frame.substr(0, hash), true, 8, id)) {
        return out;
    }
    const bool extended = hash == 8;
    const double time = nanoseconds_to_seconds(stamp - first_);
    if (extended && (id & error_flag) != 0) {
        out.kind = LineKind::ErrorFrame;
        out.error.time = time;
        return out;
    }
    std::string_view rest = frame.substr(hash + 1);
    bool fd = false;
    if (!rest.empty() && rest[0] == '#') {
        if (rest.size() < 2 || hex(rest[1]) < 0) return out;  // the FD flags digit
        fd = true;
        rest.remove_prefix(2);
    } else if (!rest.empty() && rest[0] == 'R') {
        // Remote frame, maybe with its length digit: not stored.
        if (rest.size() > 2 || (rest.size() == 2 && (rest[1] < '0' || rest[1] > '8'))) return out;
        out.kind = LineKind::Remote;
        return out;
    }
    std::uint64_t data = 0;
    unsigned count = 0;
    std::size_t i = 0;
    while (i < rest.size()) {
        if (rest[i] == '.') {  // candump accepts a dot between bytes
            ++i;
            continue;
        }
        if (rest[i] == '_' && !fd && count == 8) {  // a classic frame's raw DLC above 8
            if (i + 2 != rest.size() || hex(rest[i + 1]) < 9) return out;
            break;
        }
        if (i + 1 >= rest.size() || hex(rest[i]) < 0 || hex(rest[i + 1]) < 0) return out;
        if (count < 8) data = with_byte(data, count, static_cast<std::uint32_t>(hex(rest[i]) * 16 + hex(rest[i + 1])));
        ++count;
        i += 2;
    }
    if (count > 8) {
        if (!fd || count > 64) return out;
        out.kind = LineKind::LongFd;
        return out;
    }
    out.kind = LineKind::Frame;
    out.frame.time = time;
    out.frame.data = data;
    out.frame.id = message_key(id, extended);
    out.frame.channel = 0;
    out.frame.dlc = static_cast<std::uint8_t>(count);
    return out;
}

}  // namespace trovo::candump
