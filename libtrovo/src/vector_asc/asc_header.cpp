// Vector ASC header lines.
#include "asc_header.hpp"

#include "../text_fields.hpp"

#include <array>

namespace trovo::vector_asc {

namespace {

// Month abbreviations as English and German tools write them; "Mär" in UTF-8 or Windows-1252.
unsigned month_number(std::string_view w) {
    struct Name {
        std::string_view name;
        unsigned month;
    };
    static constexpr std::array<Name, 18> names = {{
        {"jan", 1}, {"feb", 2}, {"mar", 3}, {"apr", 4}, {"may", 5}, {"jun", 6}, {"jul", 7},
        {"aug", 8}, {"sep", 9}, {"oct", 10}, {"nov", 11}, {"dec", 12}, {"m\xc3\xa4r", 3},
        {"m\xe4r", 3}, {"mrz", 3}, {"mai", 5}, {"okt", 10}, {"dez", 12},
    }};
    // The umlaut is listed in both encodings because the bytes are compared as they stand. 0 means
    // that no name matched.
    for (const Name& n : names) {
        if (LineFields::equals_lower(w, n.name)) return n.month;
    }
    return 0;
}

bool small_number(std::string_view w, unsigned max_digits, unsigned& value) {
    std::uint32_t v = 0;
    if (!LineFields::parse_number(w, false, max_digits, v)) return false;
    value = v;
    return true;
}

// "09:12:40" or "21:12:40.123"
bool clock(std::string_view w, unsigned& hour, unsigned& minute, unsigned& second) {
    const std::size_t a = w.find(':');
    // A missing first colon is passed on as npos, so one test covers both colons.
    const std::size_t b = a == std::string_view::npos ? a : w.find(':', a + 1);
    if (b == std::string_view::npos) return false;
    std::string_view seconds = w.substr(b + 1);
    const std::size_t stop = seconds.find('.');
    if (stop != std::string_view::npos) {
        std::uint32_t fraction = 0;
        // The fraction must be a number of at most nine digits, but its value is then dropped.
        if (!LineFields::parse_number(seconds.substr(stop + 1), false, 9, fraction)) return false;
        seconds = seconds.substr(0, stop);
    }
    // Second 60 is let through for leap seconds; parse_date_line turns it into 59.
    return small_number(w.substr(0, a), 2, hour) && small_number(w.substr(a + 1, b - a - 1), 2, minute) &&
           small_number(seconds, 2, second) && hour < 24 && minute < 60 && second < 61;
}

// The month must be 1 to 12, as it indexes the table. 2000 is a leap year, 1900 is not.
unsigned days_in_month(int year, unsigned month) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::optional<DateTime> parse_date_line(std::string_view line) {
    LineFields fields(line);
    if (!LineFields::equals_lower(fields.word(), "date")) return std::nullopt;
    fields.word();  // the weekday
    DateTime t;
    t.month = month_number(fields.word());
    // The || chain reads the words from left to right, day before clock, and stops at the first
    // failure.
    if (t.month == 0 || !small_number(fields.word(), 2, t.day) ||
        !clock(fields.word(), t.hour, t.minute, t.second)) {
        return std::nullopt;
    }
    // This word is either am/pm or already the year; in the first case the year is read after it.
    std::string_view next = fields.word();
    if (LineFields::equals_lower(next, "am") || LineFields::equals_lower(next, "pm")) {
        if (t.hour < 1 || t.hour > 12) return std::nullopt;
        const bool pm = LineFields::equals_lower(next, "pm");
        // The remainder turns 12 into 0 first, so 12 am gives 0, 12 pm gives 12 and 9 pm gives 21.
        t.hour = t.hour % 12 + (pm ? 12 : 0);
        next = fields.word();
    }
    unsigned year = 0;
    // The year needs exactly four digits, so "23" is refused, and nothing may follow it.
    if (!small_number(next, 4, year) || next.size() != 4 || !fields.at_end()) return std::nullopt;
    t.year = static_cast<int>(year);
    // The day can be checked only now, because the length of February depends on the year.
    if (t.day < 1 || t.day > days_in_month(t.year, t.month)) return std::nullopt;
    if (t.second == 60) t.second = 59;  // a leap second is kept within its minute
    return t;
}

Header read_header(const FirstLines& window) {
    Header header;
    for (std::size_t n = 0; n < window.lines.size(); ++n) {
        LineFields fields(window.lines[n]);
        fields.skip_blanks();
        const char first = fields.peek();
        if (first >= '0' && first <= '9') break;
        // Taken before the keyword is consumed, since parse_date_line expects to find "date"
        // itself.
        const std::string_view line(fields.position(), static_cast<std::size_t>(fields.end() - fields.position()));
        const std::string_view keyword = fields.word();
        if (LineFields::equals_lower(keyword, "date")) {
            // The first date that can be read is kept; an unreadable one leaves room for a later
            // line.
            if (!header.date) header.date = parse_date_line(line);
        } else if (LineFields::equals_lower(keyword, "base")) {
            const std::string_view base = fields.word();
            const bool hex = LineFields::equals_lower(base, "hex");
            // A base other than hex or dec changes nothing. Of several valid base lines, the last
            // one sets the base and base_line.
            if (!hex && !LineFields::equals_lower(base, "dec")) continue;
            // The index counts from 0 within the window's lines, blank ones included.
            header.base_line = n;
            header.settings.hex = hex;
            if (LineFields::equals_lower(fields.word(), "timestamps")) {
                // Any word other than "relative" after "timestamps" means absolute; without
                // "timestamps" the setting stays as it was.
                header.settings.relative = LineFields::equals_lower(fields.word(), "relative");
            }
        }
    }
    return header;
}

}  // namespace trovo::vector_asc
