// Text encoding of DBC files: UTF-8 is kept, anything else is read as Windows-1252, the encoding
// most DBC editors write; and the way back to Windows-1252 for the writer.
#include <dbc/reader.hpp>
#include <dbc/writer.hpp>
#include <support/utf8.hpp>

#include <cstdint>
#include <optional>

namespace dbc {

namespace {

// Code points of bytes 0x80..0x9F in Windows-1252; 0 marks the five bytes it leaves undefined.
constexpr std::uint16_t cp1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void append_utf8(std::string& out, std::uint32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

// The Windows-1252 byte of a code point, or none.
std::optional<char> windows_1252_byte(char32_t code_point) {
    if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF))
        return static_cast<char>(code_point);
    for (std::uint32_t i = 0; i < 32; ++i) {
        if (cp1252_high[i] != 0 && cp1252_high[i] == code_point) return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> to_windows_1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const support::utf8::CodePoint c = support::utf8::next(utf8, pos);
        if (!c.well_formed) return std::nullopt;
        const std::optional<char> byte = windows_1252_byte(c.value);
        if (!byte) return std::nullopt;
        out += *byte;
        pos += c.length;
    }
    return out;
}

std::string to_utf8(std::string_view bytes) {
    if (support::utf8::is_valid(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        std::uint32_t code_point = byte;
        if (byte >= 0x80 && byte <= 0x9F) {
            code_point = cp1252_high[byte - 0x80];
            // Undefined in Windows-1252: shown as the replacement character rather than as an
            // invisible control character.
            if (code_point == 0) code_point = 0xFFFD;
        }
        append_utf8(out, code_point);
    }
    return out;
}

}  // namespace dbc
