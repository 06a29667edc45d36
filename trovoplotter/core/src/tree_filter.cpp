// The Signals tab's filter: the pattern (trimmed of Unicode white space), the subsequence match
// over code points, and the part of the tree that a filter text leaves visible.
#include <trovoplotter/core/tree.hpp>

#include <cstddef>
#include <utility>
#include <vector>

namespace trovoplotter {

namespace {

constexpr char32_t replacement_character = 0xFFFD;

struct Decoded {
    char32_t code_point;
    std::size_t length;  // bytes consumed, at least 1
};

// Decodes the UTF-8 sequence at `pos`. An invalid sequence yields U+FFFD for its longest valid
// prefix (at least one byte), so decoding resumes at the first byte that broke it.
Decoded decode_at(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return {lead, 1};

    std::size_t length;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return {replacement_character, 1};
    }

    for (std::size_t i = 1; i < length; ++i) {
        if (pos + i >= text.size()) return {replacement_character, i};
        const unsigned char next = byte(pos + i);
        const unsigned char min = i == 1 ? low : 0x80;
        const unsigned char max = i == 1 ? high : 0xBF;
        if (next < min || next > max) return {replacement_character, i};
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length};
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Only ASCII letters ignore case; every other character compares exactly.
constexpr char32_t fold(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

std::vector<char32_t> folded_code_points(std::string_view text) {
    std::vector<char32_t> result;
    result.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded d = decode_at(text, pos);
        result.push_back(fold(d.code_point));
        pos += d.length;
    }
    return result;
}

bool matches(const std::vector<char32_t>& pattern, std::string_view text) {
    std::size_t next = 0;
    for (std::size_t pos = 0; pos < text.size() && next < pattern.size();) {
        const Decoded d = decode_at(text, pos);
        if (fold(d.code_point) == pattern[next]) ++next;
        pos += d.length;
    }
    return next == pattern.size();
}

}  // namespace

std::string_view filter_pattern(std::string_view filter_text) {
    std::size_t begin = filter_text.size();
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < filter_text.size();) {
        const Decoded d = decode_at(filter_text, pos);
        if (!is_white_space(d.code_point)) {
            if (begin == filter_text.size()) begin = pos;
            end = pos + d.length;
        }
        pos += d.length;
    }
    if (begin >= end) return {};
    return filter_text.substr(begin, end - begin);
}

bool filter_matches(std::string_view pattern, std::string_view text) {
    return matches(folded_code_points(pattern), text);
}

std::vector<VisibleMessage> visible_tree(const std::vector<MessageNode>& tree, std::string_view filter_text) {
    const std::string_view pattern_text = filter_pattern(filter_text);
    const std::vector<char32_t> pattern = folded_code_points(pattern_text);
    std::vector<VisibleMessage> visible;
    for (const MessageNode& message : tree) {
        VisibleMessage shown{&message, {}};
        if (pattern.empty() || matches(pattern, message.label)) {
            shown.signals.reserve(message.children.size());
            for (const SignalNode& signal : message.children) shown.signals.push_back(&signal);
        } else {
            for (const SignalNode& signal : message.children) {
                if (matches(pattern, signal.name)) shown.signals.push_back(&signal);
            }
            if (shown.signals.empty()) continue;
        }
        visible.push_back(std::move(shown));
    }
    return visible;
}

}  // namespace trovoplotter
