// UTF-8 by the Unicode standard's table of well-formed byte sequences (no overlong forms, no
// surrogates, nothing above U+10FFFF): decoding, validation and the lossy repair used wherever
// raw bytes (log lines, paths, arguments, DBC text) become text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace support::utf8 {

inline constexpr char32_t replacement_character = 0xFFFD;

// Decodes the well-formed sequence at p (p < end) into code_point and returns its length in
// bytes; returns 0 for an ill-formed one.
std::size_t decode(const char* p, const char* end, char32_t& code_point) noexcept;

struct CodePoint {
    char32_t value;      // U+FFFD for an ill-formed sequence
    std::size_t length;  // bytes consumed, at least 1
    bool well_formed;
};

// The code point at `pos` (< text.size()). An ill-formed sequence yields U+FFFD and the length of
// its maximal valid prefix, so decoding resumes at the first byte that broke it.
CodePoint next(std::string_view text, std::size_t pos) noexcept;

bool is_valid(std::string_view text) noexcept;

// The text with every maximal ill-formed subsequence replaced by one U+FFFD.
std::string to_lossy(std::string_view text);

}  // namespace support::utf8
