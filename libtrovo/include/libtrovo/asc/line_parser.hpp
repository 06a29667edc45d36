// Parsing one ASC log line from its token stream: a data frame, an error frame, or unusable.
#pragma once

#include <libtrovo/can_frame.hpp>
#include <libtrovo/data_set.hpp>

#include <cstddef>
#include <string_view>

namespace trovo::asc {

enum class LineKind : std::uint8_t { Frame, ErrorFrame, Unusable };

struct ParsedLine {
    LineKind kind = LineKind::Unusable;
    CanFrame frame;              // when kind is Frame
    ErrorFrameRecord error_frame;  // when kind is ErrorFrame
    // Bytes from the line start known to hold no line feed, so the search for the line's end may
    // start there (the line feed is often right there); 0 when the parser may have read past it.
    std::size_t line_feed_free = 0;
};

// Parses the line that starts at the beginning of text. The text runs to the end of the chunk,
// not of the line: a line short of tokens takes them from the next line (the chunk loop still
// finds the next line start by its line feed). Tokens after the ones the line needs are never read.
ParsedLine parse_line(std::string_view text) noexcept;

// The error code capture byte of an error frame line: written in binary digits but scanned as a
// decimal integer, so each decimal digit d at position i contributes d << (i mod 8).
std::uint8_t ecc_from_decimal(std::uint32_t written) noexcept;

}  // namespace trovo::asc
