// The settings file's place, and reading the cache limit from it without ImGui.
#include <trovoplotter/core/app/window_settings_file.hpp>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <string>

namespace trovoplotter {
namespace {

std::optional<std::filesystem::path> absolute_dir(const char* value) {
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> settings_directory(const char* xdg_config_home,
                                                        const char* home) {
    if (auto config = absolute_dir(xdg_config_home)) return *config / "trovoplotter";
    if (auto dir = absolute_dir(home)) return *dir / ".config" / "trovoplotter";
    return std::nullopt;
}

std::optional<std::filesystem::path> settings_file() {
    const auto dir = settings_directory(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (!dir) return std::nullopt;
    return *dir / "imgui.ini";
}

std::optional<std::uint64_t> cache_limit_of_line(std::string_view line) {
    if (!line.starts_with(cache_limit_key)) return std::nullopt;
    const std::string_view digits = line.substr(cache_limit_key.size());
    std::uint64_t bytes = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bytes);
    if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return bytes;
}

std::optional<std::uint64_t> remembered_cache_limit(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::optional<std::uint64_t> limit;
    bool in_window_section = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with('[')) {
            in_window_section = line == window_section;
        } else if (in_window_section) {
            if (const auto found = cache_limit_of_line(line)) limit = found;
        }
    }
    return limit;
}

}  // namespace trovoplotter
