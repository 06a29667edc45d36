// Frame fields from a record. Missing fields take what the frame implies: an identifier above
// 11 bits (or with bit 31 set) is extended, the length follows from the DLC, the bus is 0.
#include "mf4_records.hpp"

#include <algorithm>
#include <cmath>

namespace trovo::mf4 {

namespace {

constexpr unsigned max_payload = 64;

std::uint64_t whole(const Field& f, const char* record, std::uint64_t index) {
    if (f.conversion.identity() && !f.virtual_value) return f.integer(record, index);
    const double v = f.value(record, index);
    if (!(v >= 0.0)) return 0;  // negative and NaN
    return v >= 18446744073709551615.0 ? ~std::uint64_t{0}
                                       : static_cast<std::uint64_t>(std::llround(v));
}

bool flag(const Field& f, const char* record, std::uint64_t index) {
    return f.present && whole(f, record, index) != 0;
}

}  // namespace

ParsedTextLine decode_record(const ChannelGroup& g, const char* record, std::uint64_t index,
                             double time_offset, std::span<const std::uint8_t> outside) {
    if (g.kind == FrameKind::Remote) return line_of_kind(LineKind::Remote);
    const double time = g.time.value(record, index) + time_offset;
    const auto bus = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(g.bus.present ? whole(g.bus, record, index) : 0, 255));
    if (g.kind == FrameKind::Error) return error_frame_line(time, bus);
    const std::uint64_t raw_id = whole(g.id, record, index);
    const bool extended = g.ide.present
                              ? flag(g.ide, record, index)
                              : (raw_id & 0x80000000u) != 0 || (raw_id & 0x1FFFFFFFu) > 0x7FF;
    const auto key = message_key(static_cast<std::uint32_t>(raw_id & 0x1FFFFFFFu), extended);
    const bool fd = flag(g.edl, record, index);
    FrameFlags flags = fd ? FrameFlags::Fd : FrameFlags::None;
    if (fd && flag(g.brs, record, index)) flags = flags | FrameFlags::BitRateSwitch;
    if (fd && flag(g.esi, record, index)) flags = flags | FrameFlags::ErrorPassive;

    std::span<const std::uint8_t> bytes = outside;
    if (g.bytes_in == BytesIn::Record) {
        bytes = {reinterpret_cast<const std::uint8_t*>(record + g.bytes_offset), g.record_bytes};
    }
    std::uint64_t length = bytes.size();
    if (g.data_length.present) {
        length = whole(g.data_length, record, index);
    } else if (g.dlc.present) {
        const std::uint64_t dlc = whole(g.dlc, record, index);
        length = fd ? fd_length_of_dlc(static_cast<unsigned>(std::min<std::uint64_t>(dlc, 15)))
                    : std::min<std::uint64_t>(dlc, 8);
    }
    length = std::min<std::uint64_t>({length, bytes.size(), max_payload});
    static constexpr std::uint8_t no_bytes[1] = {0};
    // The bytes are copied with memcpy, which takes no null source even for none.
    if (bytes.data() == nullptr) bytes = std::span<const std::uint8_t>(no_bytes, 0);
    return frame_line(time, key, bus, bytes.first(static_cast<std::size_t>(length)), flags);
}

}  // namespace trovo::mf4
