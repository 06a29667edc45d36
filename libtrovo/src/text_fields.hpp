// Reading the fields of one log line: blank-separated words, hexadecimal and decimal numbers.
// Shared by the text readers; never reads past the line.
#pragma once

#include "fixed_decimal.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace trovo {

// The value of a hexadecimal digit, -1 for any other byte.
inline int hex_digit(char c) {
    static constexpr auto table = [] {
        std::array<signed char, 256> t{};
        for (int i = 0; i < 256; ++i) {
            t[static_cast<std::size_t>(i)] = static_cast<signed char>(
                i >= '0' && i <= '9' ? i - '0' : i >= 'A' && i <= 'F' ? i - 'A' + 10 : i >= 'a' && i <= 'f' ? i - 'a' + 10 : -1);
        }
        return t;
    }();
    return table[static_cast<unsigned char>(c)];
}

class LineFields {
public:
    explicit LineFields(std::string_view line) : p_(line.data()), end_(line.data() + line.size()) {}

    static bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

    void skip_blanks() {
        while (p_ < end_ && blank(*p_)) ++p_;
    }
    bool at_end() {
        skip_blanks();
        return p_ == end_;
    }
    char peek() const { return p_ < end_ ? *p_ : '\0'; }
    const char* position() const { return p_; }
    const char* end() const { return end_; }
    void advance(std::size_t n) { p_ += n; }

    // The next blank-separated word (empty at the end of the line).
    std::string_view word() {
        skip_blanks();
        const char* start = p_;
        while (p_ < end_ && !blank(*p_)) ++p_;
        return {start, static_cast<std::size_t>(p_ - start)};
    }

    // A time stamp or offset: digits[.digits], ended by a blank or the line end.
    bool fixed(FixedDecimal& value) {
        skip_blanks();
        const char* q = p_;
        if (!parse_fixed_decimal(q, end_, value) || (q < end_ && !blank(*q))) return false;
        p_ = q;
        return true;
    }

    // A whole word that is a number in base 16 or 10 of at most max_digits digits.
    bool number(bool hex, unsigned max_digits, std::uint32_t& value) {
        const std::string_view w = word();
        return parse_number(w, hex, max_digits, value);
    }

    static bool parse_number(std::string_view w, bool hex, unsigned max_digits, std::uint32_t& value) {
        if (w.empty() || w.size() > max_digits) return false;
        std::uint64_t v = 0;
        for (char c : w) {
            const int d = digit_value(c, hex);
            if (d < 0) return false;
            v = v * (hex ? 16 : 10) + static_cast<unsigned>(d);
        }
        if (v > 0xFFFFFFFFu) return false;
        value = static_cast<std::uint32_t>(v);
        return true;
    }

    static int digit_value(char c, bool hex) {
        const int v = hex_digit(c);
        return hex || v < 10 ? v : -1;
    }

    // Case-insensitive comparison with an ASCII keyword written in lower case.
    static bool equals_lower(std::string_view w, std::string_view keyword) {
        if (w.size() != keyword.size()) return false;
        for (std::size_t i = 0; i < w.size(); ++i) {
            char c = w[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != keyword[i]) return false;
        }
        return true;
    }
    static bool starts_with_lower(std::string_view text, std::string_view keyword) {
        return text.size() >= keyword.size() && equals_lower(text.substr(0, keyword.size()), keyword);
    }

private:
    const char* p_;
    const char* end_;
};

// Data bytes i in bits 8i..8i+7.
inline std::uint64_t with_byte(std::uint64_t data, unsigned index, std::uint32_t byte) {
    return data | (std::uint64_t{byte & 0xFF} << (8 * index));
}

// The number of data bytes a CAN FD data length code stands for.
inline unsigned fd_length_of_dlc(unsigned dlc) {
    static constexpr unsigned lengths[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 20, 24, 32, 48, 64};
    return lengths[dlc & 15];
}

// The message key of an identifier: extended ones carry bit 31.
inline std::uint32_t message_key(std::uint32_t id, bool extended) {
    return extended ? (id & 0x1FFFFFFFu) | 0x80000000u : id;
}

}  // namespace trovo
