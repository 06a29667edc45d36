// Tick placement and labels for the plot axes.
#include <widgets/plot_ticks.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace widgets {
namespace {

// 10^e for the exponents a double can hold; exact for 0 <= e <= 22, which keeps tick values such
// as 0.3 (3 / 10) correctly rounded.
double power_of_ten(int e) {
    static const std::array<double, 23> exact = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (e >= 0 && e < static_cast<int>(exact.size())) return exact[static_cast<std::size_t>(e)];
    return std::pow(10.0, e);
}

// k * m * 10^e, dividing by the power for negative e so that decimal steps stay correctly rounded.
double tick_value(double k, int m, int e) {
    const double v = e >= 0 ? k * m * power_of_ten(e) : (k * m) / power_of_ten(-e);
    return v + 0.0;  // no negative zero
}

struct Step {
    int mantissa = 1;  // 1, 2 or 5
    int exponent = 0;
    double value() const { return tick_value(1.0, mantissa, exponent); }
    Step next() const {
        if (mantissa == 1) return {2, exponent};
        if (mantissa == 2) return {5, exponent};
        return {1, exponent + 1};
    }
};

// The smallest nice step not below `least`.
Step first_step_not_below(double least) {
    Step s{1, static_cast<int>(std::floor(std::log10(least))) - 1};
    while (s.value() < least) s = s.next();
    return s;
}

}  // namespace

std::string format_tick(double value, int exponent, double max_abs) {
    char text[64];
    const int decimals = std::max(0, -exponent);
    if (max_abs < 1e9 && decimals <= 12) {
        std::snprintf(text, sizeof text, "%.*f", decimals, value + 0.0);
    } else {
        const int magnitude = max_abs > 0.0 ? static_cast<int>(std::floor(std::log10(max_abs))) : exponent;
        const int digits = std::clamp(magnitude - exponent, 0, 16);
        std::snprintf(text, sizeof text, "%.*e", digits, value);
    }
    return text;
}

std::vector<PlotTick> compute_ticks(double lo, double hi, const TickLayout& layout, const TextWidthFn& text_width) {
    std::vector<PlotTick> ticks;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo) || !(layout.length > 0.0)) return ticks;
    const double span = hi - lo;
    if (!std::isfinite(span)) return ticks;
    const double scale = layout.length / span;

    // No step can be finer than one label's height (or a digit's width) plus the gap.
    const double least_spacing =
        std::max(1.0, (layout.horizontal ? text_width("0") : layout.text_height) + layout.gap);
    const double least_step = span * least_spacing / layout.length;
    if (!(least_step > 0.0) || !std::isfinite(least_step)) return ticks;

    const double max_abs = std::max(std::fabs(lo), std::fabs(hi));
    Step step = first_step_not_below(least_step);
    for (int attempt = 0; attempt < 64; ++attempt, step = step.next()) {
        const double size = step.value();
        const double k0 = std::ceil(lo / size);
        const double k1 = std::floor(hi / size);
        ticks.clear();
        if (!(k1 >= k0)) return ticks;  // no multiple of the step in range; coarser steps have none either
        if (k1 - k0 >= layout.length) continue;  // more ticks than points: only near the precision limit
        const auto count = static_cast<long long>(k1 - k0) + 1;
        bool fits = true;
        for (long long i = 0; i < count && fits; ++i) {
            PlotTick tick;
            tick.value = tick_value(k0 + static_cast<double>(i), step.mantissa, step.exponent);
            if (tick.value < lo || tick.value > hi) continue;  // rounding at the ends
            tick.offset = (tick.value - lo) * scale;
            tick.label = format_tick(tick.value, step.exponent, max_abs);
            const double extent = layout.horizontal ? text_width(tick.label) : layout.text_height;
            tick.label_lo = tick.offset - extent / 2.0;
            if (tick.label_lo + extent > layout.label_max) tick.label_lo = layout.label_max - extent;
            if (tick.label_lo < layout.label_min) tick.label_lo = layout.label_min;
            tick.label_hi = tick.label_lo + extent;
            if (!ticks.empty()) {
                const PlotTick& before = ticks.back();
                fits = tick.label != before.label && tick.label_lo - before.label_hi >= layout.gap;
            }
            ticks.push_back(std::move(tick));
        }
        if (fits) return ticks;
    }
    ticks.clear();
    return ticks;
}

}  // namespace widgets
