// Where ImGui keeps its memory between runs (imgui.ini), and the window's own settings stored in
// it: its geometry, the choice of default attributes, the recent files and the cache limit.
#pragma once

#include <trovoplotter/core/app/recent_files.hpp>
#include <trovoplotter/core/app/window_settings_file.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace trovoplotter {

struct WindowSettings {
    std::optional<int> x, y;
    std::optional<int> width, height;
    bool default_attributes = false;  // decode with built-ins for attributes a DBC lacks
    RecentFiles recent;
    // The store cache's size limit in bytes, chosen once at first start and then by the user.
    std::optional<std::uint64_t> cache_limit;
};

// Adds a "[trovoplotter][Window]" section to the current context's ini handling: loading fills
// `settings`, saving writes it. `settings` must outlive the context.
void register_window_settings(WindowSettings& settings);

}  // namespace trovoplotter
