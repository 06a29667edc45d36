// A hand-written, locale-independent reader for the header date pattern.
#include <libtrovo/header_date.hpp>

#include <support/utf8.hpp>

#include <array>
#include <cstdint>

namespace trovo {

namespace {

// Takes a decoded code point, not a byte: 0x85 and 0xA0 also occur as continuation bytes inside
// other UTF-8 characters.
bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Only called on valid UTF-8.
std::string_view trim_white_space(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    char32_t c;
    while (p < end) {
        const std::size_t n = support::utf8::decode(p, end, c);
        if (!is_unicode_white_space(c)) break;
        p += n;
    }
    // Walk back to the start of each trailing code point.
    while (end > p) {
        const char* q = end - 1;
        while (q > p && (static_cast<unsigned char>(*q) & 0xC0) == 0x80) --q;
        // p sits on a code point boundary, so the walk back stops there at the latest and q begins
        // a whole code point.
        support::utf8::decode(q, end, c);
        if (!is_unicode_white_space(c)) break;
        end = q;
    }
    return {p, static_cast<std::size_t>(end - p)};
}

// Reads the header from left to right. pos_ never passes the end of text_. A failed literal() or
// name() leaves pos_ where it was, but number() keeps the digits it has consumed even when there
// are too few, so a caller cannot retry from the same place after that.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool done() const { return pos_ == text_.size(); }

    bool literal(std::string_view word) {
        // substr cuts the piece off at the end of the text, so a remainder shorter than the word
        // compares unequal.
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    // At least one space or tab is required; the wider set of white space trimmed at the ends does
    // not separate fields.
    bool blanks() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
        return pos_ > start;
    }

    // Index of the name among the three-letter names, compared without regard to case.
    std::optional<unsigned> name(const std::string_view* names, unsigned count, std::size_t length) {
        // Keeps the text_[pos_ + k] reads below inside the text.
        if (text_.size() - pos_ < length) return std::nullopt;
        for (unsigned i = 0; i < count; ++i) {
            bool same = true;
            for (std::size_t k = 0; k < length && same; ++k) {
                same = lower(text_[pos_ + k]) == lower(names[i][k]);
            }
            if (same) {
                pos_ += length;
                return i;
            }
        }
        return std::nullopt;
    }

    std::optional<unsigned> number(std::size_t min_digits, std::size_t max_digits) {
        unsigned value = 0;
        std::size_t digits = 0;
        // Stops after max_digits and leaves further digits unread, so the caller's next step
        // rejects them: of "123" with a maximum of 2 it reads 12, and blanks() then fails on the
        // 3.
        while (digits < max_digits && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            value = value * 10 + static_cast<unsigned>(text_[pos_] - '0');
            ++pos_;
            ++digits;
        }
        if (digits < min_digits) return std::nullopt;
        return value;
    }

private:
    static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The order matters: the index is compared with weekday_of(), and a month's index plus one is its
// number.
constexpr std::array<std::string_view, 7> weekdays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 2> meridiems = {"am", "pm"};

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table.
unsigned days_in_month(int year, unsigned month) {
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t days_from_civil(int year, unsigned month, unsigned day) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    const int y = year - (month <= 2 ? 1 : 0);
    // Rounds down for negative years too: January of year 0 gives y = -1, era -1 and yoe 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year from 1 March as 0. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and
    // doe 135080; 4 * 146097 + 135080 - 719468 is 0.
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return std::int64_t{era} * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// 0 = Monday, matching the weekday table.
unsigned weekday_of(int year, unsigned month, unsigned day) {
    const std::int64_t days = days_from_civil(year, month, day);  // 1970-01-01 was a Thursday
    // Adding 7 lifts the negative remainder of days before 1970, and 3 is Thursday's index: day -1
    // gives (-1 + 7 + 3) % 7 = 2, a Wednesday.
    return static_cast<unsigned>(((days % 7) + 7 + 3) % 7);
}

}  // namespace

std::optional<DateTime> parse_header_date(std::string_view header) {
    // Has to come before the trimming, which decodes without checking.
    if (!support::utf8::is_valid(header)) return std::nullopt;
    Cursor in(trim_white_space(header));
    if (!in.literal("date") || !in.blanks()) return std::nullopt;
    const auto weekday = in.name(weekdays.data(), 7, 3);
    if (!weekday || !in.blanks()) return std::nullopt;
    const auto month = in.name(months.data(), 12, 3);
    if (!month || !in.blanks()) return std::nullopt;
    const auto day = in.number(1, 2);
    if (!day || !in.blanks()) return std::nullopt;
    const auto hour = in.number(1, 2);
    if (!hour || !in.literal(":")) return std::nullopt;
    const auto minute = in.number(1, 2);
    if (!minute || !in.literal(":")) return std::nullopt;
    const auto second = in.number(1, 2);
    if (!second || !in.blanks()) return std::nullopt;
    const auto meridiem = in.name(meridiems.data(), 2, 2);
    if (!meridiem || !in.blanks()) return std::nullopt;
    const auto year = in.number(4, 4);
    if (!year || !in.done()) return std::nullopt;

    DateTime t;
    t.year = static_cast<int>(*year);
    t.month = *month + 1;
    if (*day < 1 || *day > days_in_month(t.year, t.month)) return std::nullopt;
    if (*hour < 1 || *hour > 12 || *minute > 59 || *second > 59) return std::nullopt;
    // A weekday that contradicts the date rejects the whole header.
    if (weekday_of(t.year, t.month, *day) != *weekday) return std::nullopt;
    t.day = *day;
    // 12 am becomes 0, 12 pm stays 12 and 1 pm becomes 13.
    t.hour = *hour % 12 + (*meridiem == 1 ? 12 : 0);
    t.minute = *minute;
    t.second = *second;
    return t;
}

}  // namespace trovo
