// Where the window keeps its settings between runs, and the one setting read outside the window
// too: the cache limit, so that `trovo` trims the store cache to the limit the user chose in the
// window rather than fighting it with a limit of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace trovoplotter {

// $XDG_CONFIG_HOME/trovoplotter, else $HOME/.config/trovoplotter; none when neither is set to
// an absolute path (never the current directory).
std::optional<std::filesystem::path> settings_directory(const char* xdg_config_home,
                                                        const char* home);

// The settings file (ImGui's imgui.ini) in the settings directory of this process's environment.
std::optional<std::filesystem::path> settings_file();

// The window's section of the settings file, and its line for the cache limit in bytes.
inline constexpr std::string_view window_section = "[trovoplotter][Window]";
inline constexpr std::string_view cache_limit_key = "CacheLimit=";

// The limit a line of the window's section gives ("CacheLimit=12300000000"); none for another line
// or a malformed number.
std::optional<std::uint64_t> cache_limit_of_line(std::string_view line);

// The cache limit kept in the window's section of `file`; none without the file or the line.
std::optional<std::uint64_t> remembered_cache_limit(const std::filesystem::path& file);

}  // namespace trovoplotter
