#include <support/utf8.hpp>

namespace support::utf8 {

namespace {

inline unsigned byte(const char* p) { return static_cast<unsigned char>(*p); }

// The expected length of the sequence that `lead` starts and the allowed range of its second
// byte; length 0 for a byte that cannot start one.
struct Lead {
    std::size_t length;
    unsigned low, high;
    char32_t bits;
};

Lead classify(unsigned lead) noexcept {
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF, lead & 0x1F};
    if (lead >= 0xE0 && lead <= 0xEF) {
        return {3, lead == 0xE0 ? 0xA0u : 0x80u,   // no overlong forms
                lead == 0xED ? 0x9Fu : 0xBFu,      // no surrogates
                lead & 0x0F};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return {4, lead == 0xF0 ? 0x90u : 0x80u,   // no overlong forms
                lead == 0xF4 ? 0x8Fu : 0xBFu,      // nothing above U+10FFFF
                lead & 0x07};
    }
    return {0, 0, 0, 0};
}

}  // namespace

CodePoint next(std::string_view text, std::size_t pos) noexcept {
    const char* p = text.data() + pos;
    const char* end = text.data() + text.size();
    const unsigned b0 = byte(p);
    if (b0 < 0x80) return {b0, 1, true};
    const Lead lead = classify(b0);
    if (lead.length == 0) return {replacement_character, 1, false};
    char32_t value = lead.bits;
    for (std::size_t i = 1; i < lead.length; ++i) {
        if (p + i >= end) return {replacement_character, i, false};
        const unsigned b = byte(p + i);
        const unsigned low = i == 1 ? lead.low : 0x80u;
        const unsigned high = i == 1 ? lead.high : 0xBFu;
        if (b < low || b > high) return {replacement_character, i, false};
        value = (value << 6) | (b & 0x3F);
    }
    return {value, lead.length, true};
}

std::size_t decode(const char* p, const char* end, char32_t& code_point) noexcept {
    const CodePoint c = next(std::string_view(p, static_cast<std::size_t>(end - p)), 0);
    if (!c.well_formed) return 0;
    code_point = c.value;
    return c.length;
}

bool is_valid(std::string_view text) noexcept {
    const char* p = text.data();
    const char* end = p + text.size();
    char32_t cp;
    while (p < end) {
        const std::size_t n = decode(p, end, cp);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

std::string to_lossy(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const CodePoint c = next(text, pos);
        if (!c.well_formed) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(text.substr(pos, c.length));
        }
        pos += c.length;
    }
    return out;
}

}  // namespace support::utf8
