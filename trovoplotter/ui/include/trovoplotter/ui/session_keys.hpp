// What asks for sessions beside the menu: the keys, and session files dropped on the window.
#pragma once

#include <trovoplotter/core/app/session_request.hpp>

#include <filesystem>
#include <vector>

namespace trovoplotter {

// Ctrl+Shift+S saves, Ctrl+Shift+O opens; not while a popup has the keyboard.
void queue_session_keys(std::vector<SessionRequest>& requests);

// Moves the session files out of `paths` (by name, ".trovo") into requests to open them.
void queue_dropped_sessions(std::vector<std::filesystem::path>& paths,
                            std::vector<SessionRequest>& requests);

}  // namespace trovoplotter
