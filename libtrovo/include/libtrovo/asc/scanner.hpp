// The ASC tokenizer: a longest-match scanner over raw log bytes that knows numbers and three
// keywords. It never allocates: a token is a position range in the source plus its value.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace trovo::asc {

enum class TokenKind : std::uint8_t { Float, Integer, Rx, D, Errorframe };

struct Token {
    TokenKind kind = TokenKind::Integer;
    std::uint32_t integer = 0;  // Integer
    double number = 0.0;        // Float
};

enum class ScanStatus : std::uint8_t { Token, Error, End };

struct ScanResult {
    ScanStatus status = ScanStatus::End;
    Token token;
};

class Scanner {
public:
    explicit Scanner(std::string_view source) noexcept
        : begin_(source.data()), end_(source.data() + source.size()), start_(begin_), pos_(begin_) {}

    // The next token, an error (no token can start here; scanning may go on behind it), or the
    // end of the input (nothing but whitespace left).
    [[gnu::always_inline]] ScanResult next() noexcept;

    // Byte offsets of the last token (or error token) in the source.
    std::size_t token_start() const noexcept { return static_cast<std::size_t>(start_ - begin_); }
    std::size_t token_end() const noexcept { return static_cast<std::size_t>(pos_ - begin_); }

private:
    [[gnu::always_inline]] ScanResult number(const char* p) noexcept;
    ScanResult number_slow(const char* p) noexcept;
    ScanResult keyword(const char* p) noexcept;
    ScanResult error(const char* start, const char* end) noexcept {
        start_ = start;
        pos_ = end;
        return {ScanStatus::Error, {}};
    }

    const char* begin_;
    const char* end_;
    const char* start_;
    const char* pos_;
};

namespace detail {

enum ByteClass : std::uint8_t { Other = 0, Blank = 1, Digit = 2, Letter = 3, NonAscii = 4 };

// Blank: the skipped whitespace (space, tab, line feed, form feed); carriage return and vertical
// tab are deliberately not blank. Letter: the first bytes of the keywords.
constexpr auto byte_classes = [] {
    struct Table {
        std::uint8_t value[256] = {};
    } table;
    for (int c = 0x80; c < 256; ++c) table.value[c] = NonAscii;
    for (const char c : {' ', '\t', '\n', '\f'}) table.value[static_cast<unsigned char>(c)] = Blank;
    for (int c = '0'; c <= '9'; ++c) table.value[c] = Digit;
    for (const char c : {'R', 'D', 'E'}) table.value[static_cast<unsigned char>(c)] = Letter;
    return table;
}();

inline std::uint8_t byte_class(char c) noexcept {
    return byte_classes.value[static_cast<unsigned char>(c)];
}

// Skips blanks. Log lines are mostly spaces, so eight bytes are compared at once against a word
// of spaces; the first differing byte is then classified through the table.
inline const char* skip_blanks(const char* p, const char* end) noexcept {
    constexpr std::uint64_t spaces = 0x2020202020202020ull;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t diff = word ^ spaces;
        if (diff == 0) {
            p += 8;
            continue;
        }
        if constexpr (std::endian::native == std::endian::little) {
            p += std::countr_zero(diff) / 8;
        } else {
            p += std::countl_zero(diff) / 8;
        }
        if (byte_class(*p) != Blank) return p;
        ++p;
    }
    while (p < end && byte_class(*p) == Blank) ++p;
    return p;
}

inline bool is_ascii_digit(char c) noexcept { return static_cast<unsigned char>(c - '0') < 10; }

// Powers of ten that a double holds exactly.
inline constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace detail

// Numbers of ASCII digits, the whole of a normal log, in one pass that computes the value while
// it scans; anything unusual (other scripts' digits, long mantissas) goes to the general path.
inline ScanResult Scanner::number(const char* p) noexcept {
    using detail::is_ascii_digit;
    const char* const start = p;
    std::uint64_t mantissa = 0;
    while (p < end_ && is_ascii_digit(*p)) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    if (p == start || (p < end_ && static_cast<unsigned char>(*p) >= 0x80)) return number_slow(start);
    const std::size_t whole_digits = static_cast<std::size_t>(p - start);
    if (p + 1 < end_ && *p == '.') {
        if (is_ascii_digit(p[1])) {
            const char* q = p + 1;
            while (q < end_ && is_ascii_digit(*q)) mantissa = mantissa * 10 + static_cast<unsigned>(*q++ - '0');
            if (q < end_ && static_cast<unsigned char>(*q) >= 0x80) return number_slow(start);
            const std::size_t fraction_digits = static_cast<std::size_t>(q - p - 1);
            // Both operands exact and IEEE division correctly rounded: the same double as a
            // correctly rounded conversion of the whole text.
            if (whole_digits + fraction_digits <= 19 && fraction_digits <= 22 &&
                mantissa <= (std::uint64_t{1} << 53)) {
                start_ = start;
                pos_ = q;
                ScanResult result{ScanStatus::Token, {}};
                result.token.kind = TokenKind::Float;
                result.token.number = static_cast<double>(mantissa) / detail::exact_powers_of_ten[fraction_digits];
                return result;
            }
            return number_slow(start);
        }
        if (static_cast<unsigned char>(p[1]) >= 0x80) return number_slow(start);
    }
    start_ = start;
    pos_ = p;
    if (whole_digits > 16 || mantissa > 0xFFFFFFFFu) return {ScanStatus::Error, {}};
    ScanResult result{ScanStatus::Token, {}};
    result.token.kind = TokenKind::Integer;
    result.token.integer = static_cast<std::uint32_t>(mantissa);
    return result;
}

inline ScanResult Scanner::next() noexcept {
    const char* p = detail::skip_blanks(pos_, end_);
    if (p == end_) {
        start_ = pos_ = p;
        return {ScanStatus::End, {}};
    }
    switch (detail::byte_class(*p)) {
        case detail::Digit:
        case detail::NonAscii:
            return number(p);
        case detail::Letter:
            return keyword(p);
        default:
            return error(p, p + 1);
    }
}

}  // namespace trovo::asc
