// PEAK trace lines, column by column.
#include "trc_line.hpp"

#include <array>

namespace trovo::trc {

namespace {

constexpr std::size_t none = std::string_view::npos;
constexpr std::size_t max_words = 80;  // a CAN FD line: ten columns and 64 data bytes

// "0300" standard, "18FEF100" extended (more than four digits).
bool identifier(std::string_view w, std::uint32_t& key) {
    std::uint32_t id = 0;
    if (!LineFields::parse_number(w, true, 8, id)) return false;
    const bool extended = w.size() > 4;
    if (id > (extended ? 0x1FFFFFFFu : 0x7FFu)) return false;
    key = message_key(id, extended);
    return true;
}

bool data_bytes(const std::string_view* words, std::size_t available, unsigned count, std::uint64_t& data) {
    if (available < count) return false;
    for (unsigned i = 0; i < count; ++i) {
        std::uint32_t byte = 0;
        if (words[i].size() != 2 || !LineFields::parse_number(words[i], true, 2, byte)) return false;
        data = with_byte(data, i, byte);
    }
    return true;
}

ParsedTextLine frame(double time, std::uint32_t key, std::uint32_t bus, unsigned length, std::uint64_t data) {
    ParsedTextLine out;
    out.kind = LineKind::Frame;
    out.frame = {time, data, key, static_cast<std::uint8_t>(bus), static_cast<std::uint8_t>(length)};
    return out;
}

ParsedTextLine error_frame(double time, std::uint32_t bus) {
    ParsedTextLine out;
    out.kind = LineKind::ErrorFrame;
    out.error.time = time;
    out.error.channel = static_cast<std::uint8_t>(bus);
    return out;
}

ParsedTextLine of_kind(LineKind kind) {
    ParsedTextLine out;
    out.kind = kind;
    return out;
}

}  // namespace

LineParser::LineParser(Layout layout) : layout_(std::move(layout)) {
    const auto at = [this](char c) { return layout_.columns.find(c); };
    type_ = at('T');
    bus_ = at('B');
    id_ = at('I');
    length_ = at('L') != none ? at('L') : at('l');
    data_ = at('D');
}

ParsedTextLine LineParser::parse(std::string_view line) const {
    LineFields fields(line);
    if (fields.at_end() || fields.peek() == ';') return of_kind(LineKind::Ignored);
    std::array<std::string_view, max_words> words;
    std::size_t count = 0;
    while (count < max_words && !fields.at_end()) words[count++] = fields.word();
    if (!fields.at_end() || count < 3) return of_kind(LineKind::Unusable);

    std::string_view number = words[0];
    if (layout_.version < 20) {
        if (number.size() < 2 || number.back() != ')') return of_kind(LineKind::Unusable);
        number.remove_suffix(1);
    }
    std::uint32_t index = 0;
    FixedDecimal offset;
    const std::size_t offset_column = layout_.version < 20 ? 1 : layout_.columns.find('O');
    if (!LineFields::parse_number(number, false, 10, index) || offset_column >= count) return of_kind(LineKind::Unusable);
    const char* p = words[offset_column].data();
    const char* end = p + words[offset_column].size();
    if (!parse_fixed_decimal(p, end, offset) || p != end) return of_kind(LineKind::Unusable);
    const double time = fixed_to_double({offset.units, offset.scale + 3});  // milliseconds
    return layout_.version < 20 ? version_1(words.data(), count, time) : version_2(words.data(), count, time);
}

ParsedTextLine LineParser::version_1(const std::string_view* words, std::size_t count, double time) const {
    // Columns after the number and the offset: [bus] [type] id [reserved] length data...
    std::size_t i = 2;
    std::uint32_t bus = 1;
    if (layout_.version >= 12 && !LineFields::parse_number(words[i++], false, 3, bus)) return of_kind(LineKind::Unusable);
    if (layout_.version >= 11) {
        const std::string_view type = words[i++];
        if (type == "Warng") return of_kind(LineKind::Ignored);
        if (type == "Error") return error_frame(time, bus);
        if (type != "Rx" && type != "Tx") return of_kind(LineKind::Unusable);
    }
    if (i + 2 > count) return of_kind(LineKind::Unusable);
    const std::string_view id_word = words[i++];
    if (id_word == "FFFFFFFF") return of_kind(LineKind::Ignored);  // bus state information
    if (layout_.version >= 13) ++i;                                  // reserved
    std::uint32_t key = 0, length = 0;
    if (i >= count || !identifier(id_word, key) || !LineFields::parse_number(words[i++], false, 1, length) ||
        length > 8) {
        return of_kind(LineKind::Unusable);
    }
    if (i < count && words[i] == "RTR") return of_kind(LineKind::Remote);
    if (i < count && words[i] == "ERROR") return error_frame(time, bus);
    std::uint64_t data = 0;
    if (!data_bytes(words + i, count - i, length, data)) return of_kind(LineKind::Unusable);
    return frame(time, key, bus, length, data);
}

ParsedTextLine LineParser::version_2(const std::string_view* words, std::size_t count, double time) const {
    if (type_ == none || type_ >= count) return of_kind(LineKind::Unusable);
    const std::string_view type = words[type_];
    std::uint32_t bus = 1;
    if (bus_ != none && (bus_ >= count || !LineFields::parse_number(words[bus_], false, 3, bus))) {
        if (type != "ER") return of_kind(LineKind::Unusable);
        bus = 1;
    }
    if (type == "ER") return error_frame(time, bus);
    if (type == "ST" || type == "EC" || type == "EV") return of_kind(LineKind::Ignored);
    const bool fd = type == "FD" || type == "FB" || type == "FE" || type == "BI";
    if (!fd && type != "DT" && type != "RR") return of_kind(LineKind::Unusable);
    if (id_ == none || data_ == none || length_ == none || id_ >= count || length_ >= count) {
        return of_kind(LineKind::Unusable);
    }
    std::uint32_t key = 0, length = 0;
    if (!identifier(words[id_], key) || !LineFields::parse_number(words[length_], false, 2, length)) {
        return of_kind(LineKind::Unusable);
    }
    if (type == "RR") return of_kind(LineKind::Remote);
    // Whether the column holds the length or the code for it, above 8 it is more than 8 bytes.
    if (length > 8) return of_kind(fd && length <= 64 ? LineKind::LongFd : LineKind::Unusable);
    std::uint64_t data = 0;
    if (data_ > count || !data_bytes(words + data_, count - data_, length, data)) return of_kind(LineKind::Unusable);
    return frame(time, key, bus, length, data);
}

}  // namespace trovo::trc
