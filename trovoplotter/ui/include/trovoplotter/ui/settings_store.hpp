// Where ImGui keeps its memory between runs (imgui.ini), and the window's own settings stored in
// it: its geometry, the choice of default attributes and the recent files.
#pragma once

#include <trovoplotter/core/app/recent_files.hpp>

#include <filesystem>
#include <optional>

namespace trovoplotter {

// $XDG_CONFIG_HOME/trovoplotter, else $HOME/.config/trovoplotter; none when neither is set to
// an absolute path (never the current directory).
std::optional<std::filesystem::path> settings_directory(const char* xdg_config_home, const char* home);

struct WindowSettings {
    std::optional<int> x, y;
    std::optional<int> width, height;
    bool default_attributes = false;  // decode with built-ins for attributes a DBC lacks
    RecentFiles recent;
};

// Adds a "[trovoplotter][Window]" section to the current context's ini handling: loading fills
// `settings`, saving writes it. `settings` must outlive the context.
void register_window_settings(WindowSettings& settings);

}  // namespace trovoplotter
