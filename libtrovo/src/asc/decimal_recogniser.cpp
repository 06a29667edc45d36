// The decimal dialect's header check and frame lines among the first lines.
#include "decimal_recogniser.hpp"

#include "../quoted_text.hpp"

#include <libtrovo/asc/line_parser.hpp>
#include <libtrovo/header_date.hpp>

#include <cstring>
#include <string>

namespace trovo::asc {

namespace {

constexpr std::string_view header_example = "\"date Tue Mar 14 09:12:40 pm 2023\"";

}  // namespace

support::Result<DateTime> header_date(std::string_view text) {
    using support::fail;
    const void* cr = std::memchr(text.data(), '\r', text.size());
    if (cr == nullptr) {
        if (text.empty()) {
            return fail("the file is empty; a log starts with a header line such as " +
                        std::string(header_example));
        }
        return fail(
            "no carriage return in the file: lines must end with CR LF, and the first one must be "
            "a header line such as " +
            std::string(header_example));
    }
    const std::string_view header =
        text.substr(0, static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()));
    const std::optional<DateTime> start_time = parse_header_date(header);
    if (!start_time) {
        return fail("the header line " + quoted_excerpt(header, 120) + " is not a date such as " +
                    std::string(header_example) + " (with the right weekday and whole seconds)");
    }
    return *start_time;
}

bool header_date_fails_early(std::string_view text) {
    const std::string_view window = text.substr(0, 64 * 1024);
    if (window.find('\r') != std::string_view::npos) return false;
    int lines_with_text = 0;
    bool text_in_line = false;
    for (const char c : window) {
        if (c == '\n') {
            text_in_line = false;
        } else if (!text_in_line && static_cast<unsigned char>(c) < 0x80 && c != ' ' && c != '\t' &&
                   c != '\v' && c != '\f') {
            text_in_line = true;
            if (++lines_with_text == 2) return true;
        }
    }
    return false;
}

std::optional<std::size_t> first_frame_line(const FirstLines& first) {
    for (std::size_t i = 0; i < first.lines.size(); ++i) {
        // The grammar reads on into the next lines when a line is short of tokens, as the
        // reader does.
        if (parse_line(first.text.substr(first.offset(i))).kind != LineKind::Unusable) return i;
    }
    return std::nullopt;
}

}  // namespace trovo::asc
