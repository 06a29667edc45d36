// Arbitrary header text through the date reader: whatever it accepts must be a real date.
#include <libtrovo/header_date.hpp>

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto date = trovo::parse_header_date(text);
    if (date) {
        if (date->month < 1 || date->month > 12 || date->day < 1 || date->day > 31 || date->hour > 23 ||
            date->minute > 59 || date->second > 59 || date->year < 0 || date->year > 9999) {
            std::abort();
        }
        if (trovo::to_iso8601(*date).size() != 19) std::abort();
    }
    return 0;
}
