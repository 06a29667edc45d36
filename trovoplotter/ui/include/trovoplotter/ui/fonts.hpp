// The window's fonts: DejaVu Sans with the Latin, Greek (the Δ of frame delays) and U+FFFD
// glyphs, and a bold one for headings.
#pragma once

#include <imgui.h>

namespace trovoplotter {

// Adds the fonts to the current context's atlas, sized for a monitor content scale of `scale`.
// Returns the heading font, or null when DejaVu is not installed and ImGui's own font is used.
ImFont* load_fonts(float scale);

}  // namespace trovoplotter
