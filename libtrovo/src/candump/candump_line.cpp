// candump -l lines in one pass over the bytes.
#include "candump_line.hpp"

#include <cstring>

namespace trovo::candump {

namespace {

constexpr std::uint32_t error_flag = 0x20000000u;

bool blank(char c) { return LineFields::blank(c); }

// "(seconds.fraction)" at p; p moves past the closing parenthesis.
bool stamp_at(const char*& p, const char* end, std::int64_t& nanoseconds) {
    if (p == end || *p != '(') return false;
    const char* q = p + 1;
    FixedDecimal stamp;
    if (!parse_fixed_decimal(q, end, stamp) || q == end || *q != ')' || !fixed_to_nanoseconds(stamp, nanoseconds)) {
        return false;
    }
    p = q + 1;
    return true;
}

}  // namespace

bool starts_frame_line(std::string_view line) {
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end && blank(*p)) ++p;
    return p < end && *p == '(';
}

bool line_time(std::string_view line, std::int64_t& nanoseconds) {
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end && blank(*p)) ++p;
    return stamp_at(p, end, nanoseconds);
}

ParsedTextLine LineParser::parse(std::string_view line) {
    ParsedTextLine out;
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end && blank(*p)) ++p;
    if (p == end || *p != '(') {
        out.kind = LineKind::Ignored;  // a comment, as for can-utils
        return out;
    }
    std::int64_t stamp = 0;
    if (!stamp_at(p, end, stamp) || p == end || !blank(*p)) return out;
    while (p < end && blank(*p)) ++p;
    const char* interface = p;
    while (p < end && !blank(*p)) ++p;  // the interface
    if (p == interface) return out;
    while (p < end && blank(*p)) ++p;

    // The identifier: three hex digits standard, eight extended.
    std::uint32_t id = 0;
    const char* id_start = p;
    for (int d; p < end && (d = hex_digit(*p)) >= 0 && p - id_start < 8; ++p) id = id << 4 | static_cast<unsigned>(d);
    const std::ptrdiff_t digits = p - id_start;
    if ((digits != 3 && digits != 8) || p == end || *p != '#') return out;
    ++p;
    const bool extended = digits == 8;
    const double time = nanoseconds_to_seconds(stamp - first_);

    bool fd = false;
    int fd_flags = 0;  // 1: bit rate switch, 2: error state indicator
    bool error = extended && (id & error_flag) != 0;
    bool remote = false;
    if (p < end && *p == '#') {
        if (p + 1 == end || (fd_flags = hex_digit(p[1])) < 0) return out;  // the FD flags digit
        fd = true;
        p += 2;
    } else if (p < end && *p == 'R') {
        ++p;
        if (p < end && *p >= '0' && *p <= '8') ++p;  // its length
        remote = true;
    }
    std::uint64_t data = 0;
    unsigned count = 0;
    while (p < end && !blank(*p)) {
        if (remote) return out;
        if (*p == '.') {  // candump accepts a dot between bytes
            ++p;
            continue;
        }
        if (*p == '_' && !fd && count == 8) {  // a classic frame's raw DLC above 8
            if (end - p < 2 || hex_digit(p[1]) < 9 || (end - p > 2 && !blank(p[2]))) return out;
            p += 2;
            break;
        }
        const int high = hex_digit(*p);
        const int low = p + 1 < end ? hex_digit(p[1]) : -1;
        if (high < 0 || low < 0) return out;
        const auto byte = static_cast<unsigned>(high << 4 | low);
        // Classic frames never touch the payload buffer: byte stores there would keep the
        // compiler from holding the line's pointers in registers.
        if (count < 8) {
            data |= std::uint64_t(byte) << (8 * count);
        } else {
            if (count == payload_.size()) return out;
            if (count == 8) std::memcpy(payload_.data(), &data, 8);
            payload_[count] = static_cast<std::uint8_t>(byte);
        }
        ++count;
        p += 2;
    }
    while (p < end && blank(*p)) ++p;
    if (p < end && (*p == 'R' || *p == 'T')) ++p;  // the direction
    while (p < end && blank(*p)) ++p;
    if (p != end) return out;

    if (error) {
        out.kind = LineKind::ErrorFrame;
        out.error.time = time;
        return out;
    }
    if (remote) {
        out.kind = LineKind::Remote;
        return out;
    }
    if (count > 8 && !fd) return out;  // a classic frame holds 8 bytes at most
    FrameFlags flags = FrameFlags::None;
    if (fd) {
        flags = FrameFlags::Fd;
        if (fd_flags & 1) flags = flags | FrameFlags::BitRateSwitch;
        if (fd_flags & 2) flags = flags | FrameFlags::ErrorPassive;
    }
    if (count > 8) {
        set_frame(out, time, message_key(id, extended), 0, {payload_.data(), count}, flags);
    } else {
        set_frame(out, time, message_key(id, extended), 0, count, data, flags);
    }
    return out;
}

}  // namespace trovo::candump
