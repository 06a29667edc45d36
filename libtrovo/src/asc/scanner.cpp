// The slower branches of the tokenizer: numbers (with digits of any script) and keywords.
#include <libtrovo/asc/scanner.hpp>

#include <support/utf8.hpp>
#include "unicode_digits.hpp"

#include <charconv>
#include <limits>

namespace trovo::asc {

std::size_t non_ascii_digit_length(const char* p, const char* end) {
    char32_t code_point;
    const std::size_t length = support::utf8::decode(p, end, code_point);
    return length > 1 && is_unicode_decimal_digit(code_point) ? length : 0;
}

namespace {

// Consumes a run of decimal digits of any script; clears ascii_only on a non-ASCII one.
const char* consume_digits(const char* p, const char* end, bool& ascii_only) noexcept {
    for (;;) {
        while (p < end && static_cast<unsigned char>(*p - '0') < 10) ++p;
        if (p == end || static_cast<unsigned char>(*p) < 0x80) return p;
        const std::size_t length = non_ascii_digit_length(p, end);
        if (length == 0) return p;
        ascii_only = false;
        p += length;
    }
}

// Nearest double to the decimal "int_digits.frac_digits" (ASCII digits only).
double to_double(const char* begin, const char* dot, const char* end) noexcept {
    const std::size_t fraction_digits = static_cast<std::size_t>(end - dot - 1);
    if (static_cast<std::size_t>(end - begin - 1) <= 19 && fraction_digits <= 22) {
        std::uint64_t mantissa = 0;
        for (const char* p = begin; p < end; ++p) {
            if (p != dot) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        }
        // Both operands are exact and IEEE division rounds correctly, so this equals the
        // correctly rounded conversion of the whole text.
        if (mantissa <= (std::uint64_t{1} << 53)) {
            return static_cast<double>(mantissa) / detail::exact_powers_of_ten[fraction_digits];
        }
    }
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double rounds to infinity; too small rounds to zero.
        for (const char* p = begin; p < dot; ++p) {
            if (*p != '0') return std::numeric_limits<double>::infinity();
        }
        return 0.0;
    }
    return value;
}

}  // namespace

ScanResult Scanner::number_slow(const char* p) noexcept {
    const char* const start = p;
    bool ascii_only = true;
    p = consume_digits(p, end_, ascii_only);
    if (p == start) return error(start, start + 1);  // a non-ASCII byte that is no digit

    const char* dot = nullptr;
    if (p + 1 < end_ && *p == '.') {
        bool fraction_ascii = true;
        const char* const fraction_end = consume_digits(p + 1, end_, fraction_ascii);
        if (fraction_end != p + 1) {
            dot = p;
            p = fraction_end;
            ascii_only = ascii_only && fraction_ascii;
        }
    }
    start_ = start;
    pos_ = p;
    if (!ascii_only) return {ScanStatus::Error, {}};

    ScanResult result{ScanStatus::Token, {}};
    if (dot != nullptr) {
        result.token.kind = TokenKind::Float;
        result.token.number = to_double(start, dot, p);
        return result;
    }
    if (p - start > 16) return {ScanStatus::Error, {}};
    std::uint64_t value = 0;
    for (const char* q = start; q < p; ++q) value = value * 10 + static_cast<unsigned>(*q - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return {ScanStatus::Error, {}};
    result.token.kind = TokenKind::Integer;
    result.token.integer = static_cast<std::uint32_t>(value);
    return result;
}

ScanResult Scanner::keyword(const char* p) noexcept {
    ScanResult result{ScanStatus::Token, {}};
    switch (*p) {
        case 'R':
            if (p + 1 < end_ && p[1] == 'x') {
                start_ = p;
                pos_ = p + 2;
                result.token.kind = TokenKind::Rx;
                return result;
            }
            return error(p, p + 1);
        case 'D':
            start_ = p;
            pos_ = p + 1;
            result.token.kind = TokenKind::D;
            return result;
        default: {  // 'E'
            constexpr std::string_view word = "Errorframe ECC:";
            std::size_t matched = 1;
            while (matched < word.size() && p + matched < end_ && p[matched] == word[matched]) {
                ++matched;
            }
            if (matched < word.size()) return error(p, p + matched);
            start_ = p;
            pos_ = p + matched;
            result.token.kind = TokenKind::Errorframe;
            return result;
        }
    }
}

}  // namespace trovo::asc
