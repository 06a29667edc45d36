// Texts and filter of identifiers in the frames view.
#include <trovoplotter/core/frames/identifier_text.hpp>

#include <trovoplotter/core/tree/tree_filter.hpp>

#include <dbc/database.hpp>

#include <cstdio>

namespace trovoplotter {
namespace {

// Writes identifier keys as hex text, looks up their names and tests them against a filter. The
// extended flag in the key decides the form: it is masked off for eight digits, while a key
// without it gets at least three. The filter reuses the same digits, so it finds what the row
// shows.
bool is_extended(std::uint32_t key) { return (key & dbc::extended_flag) != 0; }

// `digits` is a minimum width, as longer values are not cut. A 32-bit value needs at most eight
// digits, which fit the buffer with their terminator.
std::string hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether `pattern` (upper-cased) occurs in `digits`.
bool contains_digits(std::string_view digits, std::string_view pattern) {
    return digits.find(pattern) != std::string_view::npos;
}

}  // namespace

std::string identifier_digits(std::uint32_t key) {
    return is_extended(key) ? hex(key & ~dbc::extended_flag, 8) : hex(key, 3);
}

std::string identifier_text(std::uint32_t key) { return "0x" + identifier_digits(key); }

// The result is a view, not a copy, so it must not outlive the text it refers to.
std::string_view identifier_name(const trovo::DataSet& data, trovo::MessageKey filed) {
    const auto found = data.metadata.find(filed);
    // An identifier no database describes is named by its digits, which the row shows already.
    if (found == data.metadata.end() || found->second.raw) return {};
    return found->second.name;
}

bool identifier_matches(std::string_view filter_text, std::uint32_t key, std::string_view name) {
    const std::string_view pattern = filter_pattern(filter_text);
    if (pattern.empty()) return true;
    if (!name.empty() && filter_matches(pattern, name)) return true;
    std::string_view digits = pattern;
    // A bare "0x" is left as it is and then fails on its 'x' below, so it finds nothing by digits.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    std::string wanted;
    for (const char c : digits) {
        const char u = upper(c);
        // One character that is no hex digit rules out a digit match, and the name has been tried
        // by now.
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F'))) return false;
        wanted += u;
    }
    if (contains_digits(identifier_digits(key), wanted)) return true;
    // For key 0x98FEF100 the digits tried above are "18FEF100", so a pattern such as "98FE" is
    // found only here.
    return is_extended(key) && contains_digits(hex(key, 8), wanted);
}

}  // namespace trovoplotter
