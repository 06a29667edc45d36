// The ini location and the window geometry section.
#include <trovoplotter/ui/settings_store.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstring>

namespace trovoplotter {
namespace {

std::optional<std::filesystem::path> absolute_dir(const char* value) {
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

void* read_open(ImGuiContext*, ImGuiSettingsHandler* handler, const char* name) {
    return std::strcmp(name, "Window") == 0 ? handler->UserData : nullptr;
}

void read_line(ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line) {
    auto& geometry = *static_cast<WindowGeometry*>(entry);
    int a = 0, b = 0;
    if (std::sscanf(line, "Pos=%d,%d", &a, &b) == 2) {
        geometry.x = a;
        geometry.y = b;
    } else if (std::sscanf(line, "Size=%d,%d", &a, &b) == 2 && a > 0 && b > 0) {
        geometry.width = a;
        geometry.height = b;
    }
}

void write_all(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    const auto& geometry = *static_cast<const WindowGeometry*>(handler->UserData);
    out->appendf("[%s][Window]\n", handler->TypeName);
    if (geometry.x && geometry.y) out->appendf("Pos=%d,%d\n", *geometry.x, *geometry.y);
    if (geometry.width && geometry.height) out->appendf("Size=%d,%d\n", *geometry.width, *geometry.height);
    out->append("\n");
}

}  // namespace

std::optional<std::filesystem::path> settings_directory(const char* xdg_config_home, const char* home) {
    if (auto config = absolute_dir(xdg_config_home)) return *config / "trovoplotter";
    if (auto dir = absolute_dir(home)) return *dir / ".config" / "trovoplotter";
    return std::nullopt;
}

void register_window_settings(WindowGeometry& geometry) {
    ImGuiContext& context = *ImGui::GetCurrentContext();
    ImGuiSettingsHandler handler;
    handler.TypeName = "trovoplotter";
    handler.TypeHash = ImHashStr("trovoplotter");
    handler.ReadOpenFn = read_open;
    handler.ReadLineFn = read_line;
    handler.WriteAllFn = write_all;
    handler.UserData = &geometry;
    context.SettingsHandlers.push_back(handler);
}

}  // namespace trovoplotter
