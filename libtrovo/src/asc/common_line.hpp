// The shortcut for the line a CAN logger writes millions of times: a data or error frame line of
// ASCII digits separated by spaces, e.g. "   0.001737 2  2566852631       Rx   D 8 192  73 ...".
// It accepts only a subset of what the tokenizer accepts and gives up at the first byte outside
// it (tab, carriage return, other scripts' digits, long numbers, anything but Rx and D between
// identifier and length, a token glued to the next, too little input left); the caller then
// parses the line again with the scanner. A line it accepts gets exactly the scanner's result.
//
// Instead of skipping blanks token by token, it classifies 64 bytes at a time with SSE2 (the
// baseline of x86-64) into bit masks, from which every token start is known at once; the tokens
// are then read with 8-byte words, none waiting for the blanks before it.
#pragma once

#include <libtrovo/asc/line_parser.hpp>
#include <libtrovo/asc/scanner.hpp>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace trovo::asc::common_line {

// Two windows of 64 bytes: the first at the line start holds time stamp to length, the second
// starts behind the one-digit length (at most 64 bytes in) and holds the data bytes. A token is
// read with words of up to 17 bytes from its start in the first window (a time stamp) and up to 8
// in the second, so the line start needs this much input behind it.
inline constexpr std::ptrdiff_t window = 64;
inline constexpr std::ptrdiff_t reach = 2 * window + 8;

[[gnu::always_inline]] inline std::uint64_t load_word(const char* p) noexcept {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// Number of ASCII digits at the start of the little-endian word (8 when all are). A byte is a
// digit when its high nibble is 3 both as is and plus 6. A carry out of a byte happens only for a
// non-digit, so it can disturb only bytes behind the first non-digit.
[[gnu::always_inline]] inline unsigned digit_count(std::uint64_t word) noexcept {
    constexpr std::uint64_t high = 0xF0F0F0F0F0F0F0F0ull;
    constexpr std::uint64_t threes = 0x3030303030303030ull;
    const std::uint64_t off = ((word & high) ^ threes) | (((word + 0x0606060606060606ull) & high) ^ threes);
    return static_cast<unsigned>(std::countr_zero(off)) / 8;
}

// The low 8 bits of a number of 1 to 3 digits at the start of the word. The digits are moved to
// the top bytes (dropping the rest), and one multiply sums 100, 10 and 1 times them into the top
// byte: the products that land lower stay below 2^24 and cannot carry into it. Any other count
// gives some value without undefined behaviour (the caller refuses it).
[[gnu::always_inline]] inline std::uint8_t small_number_low_byte(std::uint64_t word, unsigned digits) noexcept {
    const std::uint32_t values = (static_cast<std::uint32_t>(word) - 0x30303030u) << ((32 - 8 * digits) & 31);
    return static_cast<std::uint8_t>((values * 0x00640A01u) >> 24);
}

// The value of 1 to 8 digits at the start of the word. Moving them to the top bytes leaves zero
// bytes in front, which read as leading zeros; then pairs, quadruples and the two halves are
// combined, each step a multiply whose partial sums fit their lane.
[[gnu::always_inline]] inline std::uint32_t up_to_eight_digits(std::uint64_t word, unsigned digits) noexcept {
    std::uint64_t v = (word << (8 * (8 - digits))) & 0x0F0F0F0F0F0F0F0Full;
    v = (v * (1 + (10 << 8))) >> 8;
    v = ((v & 0x00FF00FF00FF00FFull) * (1 + (100 << 16))) >> 16;
    return static_cast<std::uint32_t>(((v & 0x0000FFFF0000FFFFull) * (1 + (10000ull << 32))) >> 32);
}

// A number token's run of digits ends at a byte the scanner does not extend it over: not a full
// stop (a Float or a stop left for the next call) and not a non-ASCII byte (maybe a digit).
[[gnu::always_inline]] inline bool ends_number(char c) noexcept {
    return c != '.' && static_cast<unsigned char>(c) < 0x80;
}

// An Integer of 1 to 3 digits at p, low 8 bits; false for anything else. Advances p.
[[gnu::always_inline]] inline bool small_integer(const char*& p, std::uint8_t& low_byte) noexcept {
    const std::uint64_t word = load_word(p);
    const unsigned digits = digit_count(word);
    if (digits - 1 > 2 || !ends_number(p[digits])) return false;
    low_byte = small_number_low_byte(word, digits);
    p += digits;
    return true;
}

// An Integer of 1 to 10 digits at p that fits 32 bits; false for anything else (longer runs,
// even of leading zeros, and values over 2^32 - 1 are left to the scanner). Advances p.
[[gnu::always_inline]] inline bool integer(const char*& p, std::uint32_t& value) noexcept {
    const std::uint64_t word = load_word(p);
    unsigned digits = digit_count(word);
    std::uint64_t v;
    if (digits < 8) {
        if (digits == 0) return false;
        v = up_to_eight_digits(word, digits);
    } else {
        const std::uint64_t rest = load_word(p + 8);
        const unsigned more = digit_count(rest);
        if (more > 2) return false;
        v = up_to_eight_digits(word, 8);
        if (more != 0) v = v * (more == 1 ? 10 : 100) + up_to_eight_digits(rest, more);
        digits += more;
    }
    if (v > 0xFFFFFFFFu || !ends_number(p[digits])) return false;
    value = static_cast<std::uint32_t>(v);
    p += digits;
    return true;
}

// A Float of 1 to 7 whole and 1 to 7 fraction digits at p; false for anything else. The mantissa
// stays below 10^14 < 2^53, so the value is the scanner's: the exact mantissa divided by an exact
// power of ten, correctly rounded. Advances p.
[[gnu::always_inline]] inline bool time_stamp(const char*& p, double& value) noexcept {
    const std::uint64_t whole = load_word(p);
    const unsigned whole_digits = digit_count(whole);
    if (whole_digits - 1 > 6 || p[whole_digits] != '.') return false;
    const char* const fraction_start = p + whole_digits + 1;
    const std::uint64_t fraction = load_word(fraction_start);
    const unsigned fraction_digits = digit_count(fraction);
    // A stop right after the fraction is the next token (an error), so it needs no test here.
    if (fraction_digits - 1 > 6 || static_cast<unsigned char>(fraction_start[fraction_digits]) >= 0x80) {
        return false;
    }
    static constexpr std::uint32_t scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    const std::uint64_t mantissa =
        std::uint64_t{up_to_eight_digits(whole, whole_digits)} * scale[fraction_digits] +
        up_to_eight_digits(fraction, fraction_digits);
    value = static_cast<double>(mantissa) / detail::exact_powers_of_ten[fraction_digits];
    p = fraction_start + fraction_digits;
    return true;
}

[[gnu::always_inline]] inline bool word_equals(const char* p, const char (&text)[9]) noexcept {
    std::uint64_t expected;
    std::memcpy(&expected, text, 8);
    return load_word(p) == expected;
}

#if defined(__SSE2__)
// Bit masks of the 64 bytes at p: spaces; for the data bytes also ASCII digits and line feeds.
struct Window {
    std::uint64_t spaces = 0;
    std::uint64_t digits = 0;
    std::uint64_t line_feeds = 0;

    [[gnu::always_inline]] Window(const char* p, bool data) noexcept {
        const auto mask = [](__m128i bits) {
            return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(bits))};
        };
        for (int i = 0; i < window / 16; ++i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            const int shift = 16 * i;
            spaces |= mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))) << shift;
            if (data) {
                // Signed compares: bytes from 0x80 on are negative, so no digits.
                digits |= mask(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                             _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)))) << shift;
                line_feeds |= mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))) << shift;
            }
        }
    }

    // Bit i set where byte i starts a run of non-spaces: where a token starts, as long as every
    // token is followed by a space.
    std::uint64_t token_starts() const noexcept { return ~spaces & (spaces << 1 | 1); }
};

// Skips spaces only: a tab, line feed or form feed then fails the next token's test, which sends
// the line to the scanner. Null when the next token starts past limit.
[[gnu::always_inline]] inline const char* skip_spaces(const char* p, const char* limit) noexcept {
    for (;;) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto spaces = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
        const auto n = static_cast<unsigned>(std::countr_zero(~spaces));  // 16 when all are
        p += n;
        if (p > limit) return nullptr;
        if (n < 16) return p;
    }
}

// Takes the lowest set bit: its position, or null when there is none.
[[gnu::always_inline]] inline const char* take_start(const char* base, std::uint64_t& starts) noexcept {
    if (starts == 0) return nullptr;
    const char* p = base + std::countr_zero(starts);
    starts &= starts - 1;
    return p;
}

// The error frame line after channel: "Errorframe ECC:" holds a space and may touch its number,
// so it is read word by word.
[[gnu::always_inline]] inline bool error_frame_rest(const char* p, const char* line_start, const char* end,
                                                    double time, std::uint8_t channel, ParsedLine& line) noexcept {
    if (!word_equals(p, "Errorfra") || !word_equals(p + 7, "ame ECC:")) return false;
    std::uint32_t bits;
    if (!(p = skip_spaces(p + 15, end - 32)) || !integer(p, bits)) return false;
    line.kind = LineKind::ErrorFrame;
    line.error_frame.time = time;
    line.error_frame.channel = channel;
    line.error_frame.ecc = ecc_from_decimal(bits);
    line.line_feed_free = static_cast<std::size_t>(p - line_start);
    return true;
}

// The data bytes in the window at base (a space, the one behind the length): count Integers of 1
// to 3 digits, each but the last followed by a space. Their starts come from the window; that only
// digits and spaces come before the last start is checked once for all; the last byte's digits
// must lie inside the window and be followed by a byte that ends a number. False on anything else,
// true with line_feed at the first line feed in the window (none can come before the last byte's
// end) or, when the window holds none, at that end.
[[gnu::always_inline]] inline bool data_bytes(const char* base, unsigned count, std::uint64_t& data,
                                              const char*& line_feed) noexcept {
    const Window w(base, true);
    std::uint64_t starts = w.token_starts();
    const std::uint64_t others = ~w.spaces & ~w.digits;
    unsigned bad_lengths = 0;
    unsigned start = 0;
    unsigned digits = 0;
    data = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (starts == 0) return false;
        start = static_cast<unsigned>(std::countr_zero(starts));
        starts &= starts - 1;
        digits = static_cast<unsigned>(std::countr_zero(~(w.digits >> start)));
        bad_lengths |= digits - 1 > 2;
        data |= std::uint64_t{small_number_low_byte(load_word(base + start), digits)} << (8 * i);
    }
    // Digit runs checked through the last start's fourth byte are exact: the last start at most
    // 60, the earlier ones ending at a space before it.
    if (bad_lengths != 0 || start > window - 4 || (others & ((std::uint64_t{1} << start) - 1)) != 0) return false;
    const char* const last_end = base + start + digits;
    if (!ends_number(*last_end)) return false;
    line_feed = w.line_feeds != 0 ? base + std::countr_zero(w.line_feeds) : last_end;
    return true;
}
#endif

// Parses the line at the start of [start, end) if it has the common shape. Returns false, with
// line in no particular state, when the scanner has to decide. On success, line.line_feed_free
// holds the offset of the line feed that ends the line, if the shortcut saw it, or else of the
// end of the last token: before it lie only spaces and token bytes.
inline bool parse(const char* const start, const char* const end, ParsedLine& line) noexcept {
#if defined(__SSE2__)
    if constexpr (std::endian::native != std::endian::little) return false;
    if (end - start < reach) return false;

    // Every token up to the length must be followed by a space, so that the next one starts where
    // the window says.
    std::uint64_t starts = Window(start, false).token_starts();
    const char* p;
    double time;
    std::uint8_t channel;
    if (!(p = take_start(start, starts)) || !time_stamp(p, time) || *p != ' ') return false;
    if (!(p = take_start(start, starts)) || !small_integer(p, channel) || *p != ' ') return false;
    if (!(p = take_start(start, starts))) return false;
    if (*p == 'E') return error_frame_rest(p, start, end, time, channel, line);

    std::uint32_t id;
    std::uint8_t dlc;
    if (!integer(p, id) || *p != ' ') return false;
    if (!(p = take_start(start, starts)) || p[0] != 'R' || p[1] != 'x' || p[2] != ' ') return false;
    if (!(p = take_start(start, starts)) || p[0] != 'D' || p[1] != ' ') return false;
    const char* const length_start = take_start(start, starts);
    if (!(p = length_start) || !small_integer(p, dlc) || dlc > 8) return false;

    std::uint64_t data = 0;
    const char* line_feed = p;
    if (dlc != 0) {
        if (p != length_start + 1 || *p != ' ' || !data_bytes(p, dlc, data, line_feed)) return false;
    }
    line.kind = LineKind::Frame;
    line.frame.time = time;
    line.frame.data = data;
    line.frame.id = id;
    line.frame.channel = channel;
    line.frame.dlc = dlc;
    line.line_feed_free = static_cast<std::size_t>(line_feed - start);
    return true;
#else
    (void)start, (void)end, (void)line;
    return false;  // written for SSE2, the x86-64 baseline; elsewhere the scanner reads every line
#endif
}

}  // namespace trovo::asc::common_line
