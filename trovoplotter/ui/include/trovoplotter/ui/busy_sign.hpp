// A sign in the middle of the window that the interface thread is busy: drawn in the frame before
// long work, it stays on screen while that work holds the next frame back.
#pragma once

#include <string>

namespace trovoplotter {

// The sign's window name, for tests that look for it.
inline constexpr const char* busy_sign_id = "##busy";

void show_busy_sign(const std::string& what);

}  // namespace trovoplotter
