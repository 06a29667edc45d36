// UTF-8 decoding by the table of well-formed byte sequences, so that overlong forms, surrogates
// and values above U+10FFFF count as ill-formed.
#include <trovoplotter/core/utf8.hpp>

#include <cstddef>

namespace trovoplotter {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `pos`, or 0 if it is ill-formed; `prefix` receives how
// many bytes form the longest valid prefix of an incomplete or broken sequence (at least 1).
std::size_t sequence_at(std::string_view s, std::size_t pos, std::size_t& prefix) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    prefix = 1;
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (pos + i >= s.size()) return 0;
        const unsigned char b = byte(pos + i);
        const unsigned char lo = i == 1 ? low : 0x80;
        const unsigned char hi = i == 1 ? high : 0xBF;
        if (b < lo || b > hi) return 0;
        prefix = i + 1;
    }
    return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t prefix;
        const std::size_t length = sequence_at(bytes, pos, prefix);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t prefix;
        const std::size_t length = sequence_at(bytes, pos, prefix);
        if (length == 0) {
            out += replacement;
            pos += prefix;
        } else {
            out.append(bytes.substr(pos, length));
            pos += length;
        }
    }
    return out;
}

}  // namespace trovoplotter
