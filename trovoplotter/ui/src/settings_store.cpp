// The ini location and the window's section.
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
    auto& settings = *static_cast<WindowSettings*>(entry);
    int a = 0, b = 0;
    if (std::sscanf(line, "Pos=%d,%d", &a, &b) == 2) {
        settings.x = a;
        settings.y = b;
    } else if (std::sscanf(line, "Size=%d,%d", &a, &b) == 2 && a > 0 && b > 0) {
        settings.width = a;
        settings.height = b;
    } else if (std::sscanf(line, "DefaultAttributes=%d", &a) == 1 && (a == 0 || a == 1)) {
        settings.default_attributes = a == 1;
    }
}

void write_all(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    const auto& settings = *static_cast<const WindowSettings*>(handler->UserData);
    out->appendf("[%s][Window]\n", handler->TypeName);
    if (settings.x && settings.y) out->appendf("Pos=%d,%d\n", *settings.x, *settings.y);
    if (settings.width && settings.height) out->appendf("Size=%d,%d\n", *settings.width, *settings.height);
    out->appendf("DefaultAttributes=%d\n", settings.default_attributes ? 1 : 0);
    out->append("\n");
}

}  // namespace

std::optional<std::filesystem::path> settings_directory(const char* xdg_config_home, const char* home) {
    if (auto config = absolute_dir(xdg_config_home)) return *config / "trovoplotter";
    if (auto dir = absolute_dir(home)) return *dir / ".config" / "trovoplotter";
    return std::nullopt;
}

void register_window_settings(WindowSettings& settings) {
    ImGuiContext& context = *ImGui::GetCurrentContext();
    ImGuiSettingsHandler handler;
    handler.TypeName = "trovoplotter";
    handler.TypeHash = ImHashStr("trovoplotter");
    handler.ReadOpenFn = read_open;
    handler.ReadLineFn = read_line;
    handler.WriteAllFn = write_all;
    handler.UserData = &settings;
    context.SettingsHandlers.push_back(handler);
}

}  // namespace trovoplotter
