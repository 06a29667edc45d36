// Time readouts in seconds and wall-clock time.
#include <trovoplotter/core/plot/time_readout.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace trovoplotter {

int time_decimals(double resolution) {
    if (!(resolution > 0.0) || !std::isfinite(resolution)) return 3;
    // The small allowance keeps a power of ten such as 0.001 at its own count (log10 may miss it
    // by a rounding step).
    const double wanted = std::ceil(-std::log10(resolution) - 1e-9);
    return static_cast<int>(std::clamp(wanted, 0.0, 9.0));
}

namespace {

// A time counted in units of its last decimal, so that both readouts round it the same way and a
// rounded-up fraction carries into the whole seconds. None when it does not fit 64 bits.
struct Units {
    std::int64_t count;
    std::int64_t per_second;
};

std::optional<Units> in_units(double seconds, int decimals) {
    std::int64_t per_second = 1;
    for (int i = 0; i < decimals; ++i) per_second *= 10;
    const double units = std::round(seconds * static_cast<double>(per_second));
    if (!std::isfinite(units) || std::fabs(units) > 9e18) return std::nullopt;
    return Units{static_cast<std::int64_t>(units), per_second};
}

}  // namespace

std::string format_seconds(double seconds, int decimals) {
    if (!std::isfinite(seconds)) return {};
    decimals = std::clamp(decimals, 0, 9);
    char text[400];
    const std::optional<Units> units = in_units(seconds, decimals);
    if (!units) {
        std::snprintf(text, sizeof text, "%.*f s", decimals, seconds);
        return text;
    }
    const std::uint64_t magnitude =
        units->count < 0 ? 0 - static_cast<std::uint64_t>(units->count) : static_cast<std::uint64_t>(units->count);
    const auto per_second = static_cast<std::uint64_t>(units->per_second);
    const char* sign = units->count < 0 ? "-" : "";
    if (decimals == 0) {
        std::snprintf(text, sizeof text, "%s%llu s", sign, static_cast<unsigned long long>(magnitude));
    } else {
        std::snprintf(text, sizeof text, "%s%llu.%0*llu s", sign, static_cast<unsigned long long>(magnitude / per_second),
                      decimals, static_cast<unsigned long long>(magnitude % per_second));
    }
    return text;
}

std::string format_wall_clock(const trovo::DateTime& start, double seconds, int decimals) {
    decimals = std::clamp(decimals, 0, 9);
    const std::optional<Units> units = in_units(seconds, decimals);
    if (!units) return {};
    const std::int64_t per_second = units->per_second;
    std::int64_t whole = units->count / per_second;
    std::int64_t fraction = units->count % per_second;
    if (fraction < 0) {
        fraction += per_second;
        --whole;
    }
    using namespace std::chrono;
    const sys_days start_day{year{start.year} / month{start.month} / day{start.day}};
    const sys_seconds start_point = start_day + hours{start.hour} + minutes{start.minute} + std::chrono::seconds{start.second};
    // Whole seconds a calendar can still name (about 30 million years either way).
    if (std::llabs(whole) > std::int64_t{1} << 50) return {};
    const sys_seconds point = start_point + std::chrono::seconds{whole};
    const sys_days point_day = floor<days>(point);
    const year_month_day date{point_day};
    const hh_mm_ss<std::chrono::seconds> time{point - point_day};
    char text[96];
    int written = std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                                static_cast<int>(time.seconds().count()));
    if (decimals > 0 && written > 0) {
        std::snprintf(text + written, sizeof text - static_cast<std::size_t>(written), ".%0*lld", decimals,
                      static_cast<long long>(fraction));
    }
    return text;
}

std::string format_time_readout(double seconds, double resolution, const std::optional<trovo::DateTime>& start) {
    const int decimals = time_decimals(resolution);
    std::string text = format_seconds(seconds, decimals);
    if (start && !text.empty()) {
        const std::string wall = format_wall_clock(*start, seconds, decimals);
        if (!wall.empty()) text += "  " + wall;
    }
    return text;
}

}  // namespace trovoplotter
