// The text colours that tell a failure from a note wherever the window shows one.
#pragma once

#include <imgui.h>

namespace trovoplotter {

inline ImVec4 failure_colour() { return ImVec4(1.0f, 0.55f, 0.45f, 1.0f); }
inline ImVec4 note_colour() { return ImVec4(0.95f, 0.80f, 0.40f, 1.0f); }

}  // namespace trovoplotter
