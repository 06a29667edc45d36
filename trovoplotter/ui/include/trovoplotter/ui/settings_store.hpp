// Where ImGui keeps its memory between runs (imgui.ini), and the window geometry stored in it.
#pragma once

#include <filesystem>
#include <optional>

namespace trovoplotter {

// $XDG_CONFIG_HOME/trovoplotter, else $HOME/.config/trovoplotter; none when neither is set to
// an absolute path (never the current directory).
std::optional<std::filesystem::path> settings_directory(const char* xdg_config_home, const char* home);

struct WindowGeometry {
    std::optional<int> x, y;
    std::optional<int> width, height;
};

// Adds a "[trovoplotter][Window]" section to the current context's ini handling: loading fills
// `geometry`, saving writes it. `geometry` must outlive the context.
void register_window_settings(WindowGeometry& geometry);

}  // namespace trovoplotter
