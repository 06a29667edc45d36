// The value a signal defined on the spot has in one frame's bytes, so that the form that defines
// it shows at once whether the bits and byte order are right.
#pragma once

#include <dbc/database.hpp>
#include <trovoplotter/core/frames/row_frames.hpp>

#include <optional>

namespace trovoplotter {

// The physical value, converted as the plots convert values.
std::optional<double> signal_value(const BytesAt& frame, const dbc::Signal& signal);

}  // namespace trovoplotter
