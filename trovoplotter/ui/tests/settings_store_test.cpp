#include <trovoplotter/ui/settings_store.hpp>
#include <widgets/side_panel.hpp>

#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>
#include <string>

namespace trovoplotter {
namespace {

TEST(SettingsDirectory, PrefersXdgConfigHomeAndNeverTheCurrentDirectory) {
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/trovoplotter"},
        {nullptr, "/home/u", "/home/u/.config/trovoplotter"},
        {"", "/home/u", "/home/u/.config/trovoplotter"},
        {"relative/cfg", "/home/u", "/home/u/.config/trovoplotter"},  // only absolute paths count
        {nullptr, nullptr, std::nullopt},
        {"", "", std::nullopt},
        {"cfg", "home", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto dir = settings_directory(c.xdg, c.home);
        EXPECT_EQ(dir ? std::optional<std::string>(dir->string()) : std::nullopt, c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

// Window geometry, the attribute choice and panel sizes written by one run are what the next run
// reads.
TEST(SettingsStore, WindowSettingsAndPanelSizesSurviveARestart) {
    std::string saved;
    {
        WindowSettings geometry{40, 30, 1400, 900, true};
        ImGuiContext* context = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        widgets::register_panel_settings();
        register_window_settings(geometry);
        ImGui::LoadIniSettingsFromMemory("[Panel][0000BEEF]\nSize=321\n\n");
        saved = ImGui::SaveIniSettingsToMemory();
        ImGui::DestroyContext(context);
    }
    WindowSettings geometry;
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    widgets::register_panel_settings();
    register_window_settings(geometry);
    ImGui::LoadIniSettingsFromMemory(saved.c_str());
    EXPECT_EQ(geometry.x, 40);
    EXPECT_EQ(geometry.y, 30);
    EXPECT_EQ(geometry.width, 1400);
    EXPECT_EQ(geometry.height, 900);
    EXPECT_TRUE(geometry.default_attributes);
    EXPECT_NE(std::string(ImGui::SaveIniSettingsToMemory()).find("[Panel][0000BEEF]\nSize=321"), std::string::npos)
        << saved;
    ImGui::DestroyContext(context);
}

TEST(SettingsStore, BrokenLinesAreIgnored) {
    WindowSettings geometry;
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    register_window_settings(geometry);
    ImGui::LoadIniSettingsFromMemory(
        "[trovoplotter][Window]\nPos=abc\nSize=-5,10\nSize=7\nDefaultAttributes=2\n\n"
        "[trovoplotter][Other]\nPos=1,2\nDefaultAttributes=1\n");
    EXPECT_FALSE(geometry.x);
    EXPECT_FALSE(geometry.width);
    EXPECT_FALSE(geometry.default_attributes);
    ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace trovoplotter
