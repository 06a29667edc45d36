// UTF-8 decoding after the Unicode standard's table of well-formed byte sequences.
#include "utf8.hpp"

namespace trovo::utf8 {

namespace {
// Plain char may be signed; without the cast 0xC3 could turn into a huge unsigned value and miss
// every range below.
inline unsigned byte(const char* p) { return static_cast<unsigned char>(*p); }
}  // namespace

std::size_t decode(const char* p, const char* end, char32_t& code_point) noexcept {
    const unsigned b0 = byte(p);
    if (b0 < 0x80) {
        code_point = b0;
        return 1;
    }
    std::size_t length;
    unsigned low = 0x80, high = 0xBF;  // allowed range of the second byte
    char32_t value;
    // C0 and C1 are left out because they could only begin overlong forms. They end in the last
    // branch, as do stray continuation bytes and F5 to FF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        value = b0 & 0x0F;
        if (b0 == 0xE0) low = 0xA0;   // overlong
        if (b0 == 0xED) high = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        value = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;   // overlong
        if (b0 == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end is ill-formed; testing this first keeps the loop from reading
    // past end.
    if (end - p < static_cast<std::ptrdiff_t>(length)) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned b = byte(p + i);
        if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 0;
        // Each continuation byte adds six bits: C3 A4 starts with 3, and 3 << 6 | 0x24 gives
        // U+00E4.
        value = (value << 6) | (b & 0x3F);
    }
    // Written only on success, so a return of 0 leaves the caller's variable untouched.
    code_point = value;
    return length;
}

bool is_valid(std::string_view text) noexcept {
    const char* p = text.data();
    const char* end = p + text.size();
    char32_t cp;
    // Empty text is valid. A successful decode returns at least 1, so the loop moves on each time.
    while (p < end) {
        const std::size_t n = decode(p, end, cp);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

// Length of the maximal prefix of an ill-formed sequence at p: the lead byte plus the
// continuation bytes that could still have belonged to it.
static std::size_t invalid_prefix_length(const char* p, const char* end) noexcept {
    // The ranges must match those in decode, otherwise the two would disagree on where a sequence
    // breaks.
    const unsigned b0 = byte(p);
    std::size_t length;
    unsigned low = 0x80, high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 1;
    }
    std::size_t i = 1;
    for (; i < length && p + i < end; ++i) {
        const unsigned b = byte(p + i);
        // The byte that breaks the sequence is not counted: E2 82 41 gives 2, and the 41 is then
        // decoded as "A".
        if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) break;
    }
    return i;
}

std::string to_lossy(std::string_view text) {
    std::string out;
    // Only a starting size: a single bad byte becomes three, so the result can outgrow the input.
    out.reserve(text.size());
    const char* p = text.data();
    const char* end = p + text.size();
    char32_t cp;
    while (p < end) {
        const std::size_t n = decode(p, end, cp);
        if (n != 0) {
            out.append(p, n);
            p += n;
        } else {
            out += "\xEF\xBF\xBD";
            // The step is at least 1, which guarantees progress after a failed decode.
            p += invalid_prefix_length(p, end);
        }
    }
    return out;
}

}  // namespace trovo::utf8
