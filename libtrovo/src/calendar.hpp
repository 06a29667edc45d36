// Calendar dates from counts of seconds, for readers whose start time is a number.
#pragma once

#include <libtrovo/data_set.hpp>

#include <chrono>
#include <cstdint>

namespace trovo {

// The UTC date and time `seconds` after 1970-01-01 00:00:00 (negative: before it).
inline DateTime date_time_from_unix_seconds(std::int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds point{std::chrono::seconds{seconds}};
    const sys_days day = floor<days>(point);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> time{point - day};
    return {static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day()), static_cast<unsigned>(time.hours().count()),
            static_cast<unsigned>(time.minutes().count()),
            static_cast<unsigned>(time.seconds().count())};
}

}  // namespace trovo
