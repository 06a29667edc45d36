// Formatting of a data set's start time and format.
#include <libtrovo/data_set.hpp>

#include <cstdio>

namespace trovo {

std::string to_iso8601(const DateTime& time) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02u", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
}

std::string_view format_name(LogFormat format) {
    switch (format) {
        case LogFormat::AscDecimal: return "asc-decimal";
        case LogFormat::Asc: return "asc";
        case LogFormat::Blf: return "blf";
        case LogFormat::Trc: return "trc";
        case LogFormat::Candump: return "candump";
    }
    return "unknown";
}

}  // namespace trovo
