// Legend labels with the value held at the time under the pointer.
#include <trovoplotter/core/plot/legend_label.hpp>

#include <trovoplotter/core/plot/held_value.hpp>

namespace trovoplotter {

// Composes a legend entry in stages, leaving early once nothing more can be said. Series that are
// absent or still computing return from the switch without their points being read; a ready one
// goes on to held_value only when there is a hover time.
LegendLabel legend_label(const PlottedSeries& series, std::optional<double> hover_time) {
    LegendLabel label{series.name, false};
    const std::string unit = series.unit.empty() ? std::string() : " [" + series.unit + "]";
    switch (series.status) {
        case SeriesStatus::Absent:
            label.text += " \u2014 " + series.absence;
            label.dimmed = true;
            return label;
        case SeriesStatus::Computing:
            label.text += unit + " \u2014 computing\u2026";
            label.dimmed = true;
            return label;
        case SeriesStatus::Ready: break;
    }
    if (!hover_time) {
        label.text += unit;
        return label;
    }
    const std::optional<HeldValue> held = held_value(series, *hover_time);
    label.text += ": ";
    if (!held) {
        label.text += std::string(no_value) + unit;
        return label;
    }
    // Assembled here rather than with format_held_value, because the unit goes between the value
    // and its name, as in "gear: 3.0000 [unit] Third (stale)".
    label.text += format_value(held->value) + unit;
    if (const std::string* name = find_value_name(series.value_names, held->value))
        label.text += " " + *name;
    if (held->stale) {
        label.text += " (stale)";
        label.dimmed = true;
    }
    return label;
}

}  // namespace trovoplotter
