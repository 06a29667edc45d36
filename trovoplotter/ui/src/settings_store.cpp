// The window's section of the settings file.
#include <trovoplotter/ui/settings_store.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstring>
#include <string_view>

namespace trovoplotter {
namespace {

// One line per recent file, newest first; settings files written before these lines existed
// simply have none.
struct RecentKey {
    RecentKind kind;
    std::string_view key;
};
// Drives both reading and writing, so a key has the same spelling in both. The order here is the
// order of the groups in the file.
constexpr RecentKey recent_keys[] = {
    {RecentKind::Log, "RecentLog="},
    {RecentKind::Database, "RecentDbc="},
    {RecentKind::Session, "RecentSession="},
};

// Accepts only the section [trovoplotter][Window]. For a null result ImGui skips the section's
// lines, so read_line can rely on its entry.
void* read_open(ImGuiContext*, ImGuiSettingsHandler* handler, const char* name) {
    return std::strcmp(name, "Window") == 0 ? handler->UserData : nullptr;
}

// Called once per line of the section. A line that does not parse changes nothing, so the setting
// keeps the value it had.
void read_line(ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line) {
    auto& settings = *static_cast<WindowSettings*>(entry);
    int a = 0, b = 0;
    // Both numbers must be there: "Pos=10" gives a count of 1 and is passed over. Negative
    // positions are accepted, as a window may lie on a monitor to the left.
    if (std::sscanf(line, "Pos=%d,%d", &a, &b) == 2) {
        settings.x = a;
        settings.y = b;
    } else if (std::sscanf(line, "Size=%d,%d", &a, &b) == 2 && a > 0 && b > 0) {
        // Reached only with both sides above zero; "Size=0,600" leaves the stored size alone.
        settings.width = a;
        settings.height = b;
    } else if (std::sscanf(line, "DefaultAttributes=%d", &a) == 1 && (a == 0 || a == 1)) {
        settings.default_attributes = a == 1;
    } else if (const auto limit = cache_limit_of_line(line)) {
        settings.cache_limit = limit;
    }
    const std::string_view text(line);
    // The file lists the newest first and each line is added at the older end, so the order
    // survives a round trip.
    for (const RecentKey& recent : recent_keys) {
        if (text.starts_with(recent.key))
            append_older_recent(settings.recent, recent.kind,
                                std::filesystem::path(text.substr(recent.key.size())));
    }
}

void write_all(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    const auto& settings = *static_cast<const WindowSettings*>(handler->UserData);
    out->appendf("[%s][Window]\n", handler->TypeName);
    // A position or size is written only when both halves are known, matching what read_line
    // accepts.
    if (settings.x && settings.y) out->appendf("Pos=%d,%d\n", *settings.x, *settings.y);
    if (settings.width && settings.height) out->appendf("Size=%d,%d\n", *settings.width, *settings.height);
    out->appendf("DefaultAttributes=%d\n", settings.default_attributes ? 1 : 0);
    if (settings.cache_limit) {
        out->append(cache_limit_key.data(), cache_limit_key.data() + cache_limit_key.size());
        out->appendf("%llu\n", static_cast<unsigned long long>(*settings.cache_limit));
    }
    for (const RecentKey& recent : recent_keys) {
        for (const std::filesystem::path& path : recent_list(settings.recent, recent.kind)) {
            // A line ends at a line break, so a name holding one cannot be kept.
            const std::string& name = path.native();
            if (name.find_first_of("\r\n") != std::string::npos) continue;
            out->append(recent.key.data(), recent.key.data() + recent.key.size());
            // Appended as plain text, not through a format, so a percent sign in a file name stays
            // as it is.
            out->append(name.c_str(), name.c_str() + name.size());
            out->append("\n");
        }
    }
    out->append("\n");
}

}  // namespace

// Needs a current ImGui context, and must run before ImGui loads its settings file, or the stored
// section finds no handler. The context keeps a pointer to `settings`, which must stay alive and
// in place as long as the context may read or write settings.
void register_window_settings(WindowSettings& settings) {
    ImGuiContext& context = *ImGui::GetCurrentContext();
    ImGuiSettingsHandler handler;
    handler.TypeName = "trovoplotter";
    // ImGui finds the handler by hashing the type name in the section's heading, so this must be
    // the hash of the same string as `TypeName`.
    handler.TypeHash = ImHashStr("trovoplotter");
    handler.ReadOpenFn = read_open;
    handler.ReadLineFn = read_line;
    handler.WriteAllFn = write_all;
    handler.UserData = &settings;
    context.SettingsHandlers.push_back(handler);
}

}  // namespace trovoplotter
