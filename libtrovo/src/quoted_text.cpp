// Quoting file content for failure texts.
#include "quoted_text.hpp"

#include <support/utf8.hpp>

#include <cstdio>

namespace trovo {

namespace {

// Code points that print nothing or change how the text around them is shown.
bool invisible(char32_t c) {
    return c < 0xA0 || c == 0xAD || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

std::string escaped(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string quoted_excerpt(std::string_view bytes, std::size_t max_characters) {
    std::string out = "'";
    std::size_t shown = 0;  // characters of the quoted text
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const support::utf8::CodePoint c = support::utf8::next(bytes, pos);
        std::string piece;
        std::size_t width = 1;
        if (!c.well_formed) {
            piece = escaped("\\x%02X", static_cast<unsigned char>(bytes[pos]));
            width = piece.size();
            pos += 1;  // every byte of a broken sequence is shown on its own
        } else {
            if (c.value == '\t') {
                piece = "\\t";
            } else if (c.value == '\\') {
                piece = "\\\\";
            } else if (c.value < 0x80 && (c.value < 0x20 || c.value == 0x7F)) {
                piece = escaped("\\x%02X", static_cast<unsigned>(c.value));
            } else if (c.value >= 0x80 && invisible(c.value)) {
                piece = escaped("\\u%04X", static_cast<unsigned>(c.value));
            } else {
                piece.assign(bytes.substr(pos, c.length));
            }
            width = c.length == 1 || piece[0] == '\\' ? piece.size() : 1;
            pos += c.length;
        }
        if (shown + width > max_characters) {
            out += "...";
            break;
        }
        out += piece;
        shown += width;
    }
    return out + "'";
}

}  // namespace trovo
