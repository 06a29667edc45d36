// Ranges of plot coordinates as the widget changes them: only ever to ranges it can show, so a
// gesture at the limits of double precision leaves the range as it was.
#pragma once

namespace widgets {

// A range the widget can show: finite, increasing, and not so narrow that neighbouring screen
// points would map to the same double.
bool usable_range(double lo, double hi);

// A range around [lo, hi] with `margin_fraction` of its span on each side, usable even when the
// extents coincide.
void widen(double& lo, double& hi, double margin_fraction);

// The range that zooming by `factor` around `centre` gives.
void zoom_range(double& lo, double& hi, double centre, double factor);

void shift_range(double& lo, double& hi, double by);

// The zoom factor of `wheel` notches: each one in shows 80% of the range.
double wheel_zoom_factor(float wheel);

}  // namespace widgets
