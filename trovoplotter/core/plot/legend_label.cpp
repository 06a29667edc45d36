// Legend labels with the value under the pointer.
#include <trovoplotter/core/plot/legend_label.hpp>

#include <algorithm>
#include <cstdio>

namespace trovoplotter {

std::optional<std::size_t> nearest_point(std::span<const SeriesPoint> points, double time) {
    if (points.empty()) return std::nullopt;
    const auto after = std::partition_point(points.begin(), points.end(),
                                            [time](const SeriesPoint& p) { return p.time < time; });
    const auto at = static_cast<std::size_t>(after - points.begin());
    if (at == 0) return 0;
    if (at == points.size()) return points.size() - 1;
    const double to_earlier = time - points[at - 1].time;
    const double to_later = points[at].time - time;
    return to_later < to_earlier ? at : at - 1;
}

std::string format_value(double value) {
    char text[352];  // "%.4f" of the largest double needs 309 digits and the decimals
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

std::string legend_label(std::string_view name, std::string_view unit, std::span<const SeriesPoint> points,
                         std::optional<double> hover_time, std::span<const ValueName> value_names) {
    std::string label(name);
    const std::string* value_name = nullptr;
    if (hover_time) {
        if (const auto nearest = nearest_point(points, *hover_time)) {
            value_name = find_value_name(value_names, points[*nearest].value);
            label += ": ";
            label += format_value(points[*nearest].value);
        }
    }
    if (!unit.empty()) {
        label += " [";
        label += unit;
        label += "]";
    }
    if (value_name) {
        label += ' ';
        label += *value_name;
    }
    return label;
}

}  // namespace trovoplotter
