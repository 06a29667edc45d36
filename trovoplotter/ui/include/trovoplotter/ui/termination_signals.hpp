// SIGINT and SIGTERM close the window like its close button, so the program ends normally (and
// ImGui saves its memory) with exit status 0.
#pragma once

#include <functional>

namespace trovoplotter {

// Blocks both signals in this thread and in every thread started from now on, and waits for
// them on a thread of its own, which sets the flag and calls `wake`. Call it before any other
// thread is started.
void watch_termination_signals(std::function<void()> wake);

bool termination_requested();

}  // namespace trovoplotter
