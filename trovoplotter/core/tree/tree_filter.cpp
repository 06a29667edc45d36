// The filter: trimming, code-point subsequence matching and the visible part of the tree.
#include <trovoplotter/core/tree/tree_filter.hpp>

#include <support/utf8.hpp>

#include <cstddef>
#include <utility>
#include <vector>

namespace trovoplotter {

namespace {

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
        const support::utf8::CodePoint d = support::utf8::next(text, pos);
        result.push_back(fold(d.value));
        pos += d.length;
    }
    return result;
}

bool matches(const std::vector<char32_t>& pattern, std::string_view text) {
    std::size_t next = 0;
    for (std::size_t pos = 0; pos < text.size() && next < pattern.size();) {
        const support::utf8::CodePoint d = support::utf8::next(text, pos);
        if (fold(d.value) == pattern[next]) ++next;
        pos += d.length;
    }
    return next == pattern.size();
}

}  // namespace

std::string_view filter_pattern(std::string_view filter_text) {
    std::size_t begin = filter_text.size();
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < filter_text.size();) {
        const support::utf8::CodePoint d = support::utf8::next(filter_text, pos);
        if (!is_white_space(d.value)) {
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
        if (pattern.empty() || matches(pattern, message.label) ||
            (!message.also_matches.empty() && matches(pattern, message.also_matches))) {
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
