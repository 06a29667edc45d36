/*
 * Checks where the settings directory lies and that what one run writes into ImGui's ini text is
 * what the next run reads. An ImGui context stands for a run: handlers are registered on it, the
 * text is loaded or saved in memory, and the context is destroyed. Registration has to come before
 * loading, because ImGui passes each section to the handler registered for it, and the
 * WindowSettings registered is the object that loading fills. Clearing IniFilename keeps ImGui
 * from reading or writing a settings file by itself. The cache limit is also read from a real
 * file, with no context at all.
 */
#include <trovoplotter/core/testing/scratch_directory.hpp>
#include <trovoplotter/ui/settings_store.hpp>
#include <widgets/side_panel.hpp>

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace trovoplotter {
namespace {

// Unset, empty and relative values all count as missing. A usable XDG path gets only
// "/trovoplotter" appended, while the home directory gets ".config" in between. With neither
// usable the result is nullopt, not a path relative to the current directory.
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
        // The cache limit of 12.3 billion does not fit in 32 bits, so a narrowing on the way out
        // or back would change it.
        WindowSettings geometry{40, 30, 1400, 900, true, {}, 12'300'000'000};
        ImGuiContext* context = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        widgets::register_panel_settings();
        register_window_settings(geometry);
        // No panel is drawn here, so its size enters through a section written by hand. The panel
        // handler must already be registered to take it.
        ImGui::LoadIniSettingsFromMemory("[Panel][0000BEEF]\nSize=321\n\n");
        // Copied into a string because the returned text belongs to the context, which is
        // destroyed next.
        saved = ImGui::SaveIniSettingsToMemory();
        ImGui::DestroyContext(context);
    }
    // A fresh object and a fresh context: every value checked below can only have come from the
    // saved text.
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
    EXPECT_EQ(geometry.cache_limit, 12'300'000'000u);
    // The panel's size is checked by saving once more, as the second context can write only what
    // it has read.
    EXPECT_NE(std::string(ImGui::SaveIniSettingsToMemory()).find("[Panel][0000BEEF]\nSize=321"), std::string::npos)
        << saved;
    ImGui::DestroyContext(context);
}

// The window's section as it reads back after one run wrote `settings`.
WindowSettings written_and_read(const WindowSettings& settings, std::string* text = nullptr) {
    // Registration takes an object that loading may fill, so the caller's const settings are
    // copied first.
    WindowSettings written = settings;
    std::string saved;
    {
        ImGuiContext* context = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        register_window_settings(written);
        saved = ImGui::SaveIniSettingsToMemory();
        ImGui::DestroyContext(context);
    }
    if (text) *text = saved;
    WindowSettings read;
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    register_window_settings(read);
    ImGui::LoadIniSettingsFromMemory(saved.c_str());
    ImGui::DestroyContext(context);
    // Loading has already filled the object, so it can be returned after the context is gone.
    return read;
}

TEST(SettingsStore, RecentFilesSurviveARestartInTheirOrder) {
    using Paths = std::vector<std::filesystem::path>;
    WindowSettings settings;
    // The names hold a space, brackets and an equals sign, characters that also form the ini
    // text's own sections and entries.
    settings.recent.logs = {"/logs/b.asc", "/logs/a b.blf", "/logs/[x]=1.asc"};
    settings.recent.databases = {"/dbc/car.dbc"};
    settings.recent.sessions = {"/s/one.session", "/s/two.session"};
    std::string text;
    const WindowSettings read = written_and_read(settings, &text);
    EXPECT_EQ(read.recent, settings.recent) << text;
    // The position was never set, and it comes back unset instead of as a zero.
    EXPECT_FALSE(read.x) << "nothing else appears";

    // A name with a line break cannot be a line of its own: it is left out, the others stay.
    settings.recent.logs.insert(settings.recent.logs.begin() + 1, "/logs/two\nlines.asc");
    EXPECT_EQ(written_and_read(settings).recent.logs,
              (Paths{"/logs/b.asc", "/logs/a b.blf", "/logs/[x]=1.asc"}));
}

// A file written before the recent files were kept, and one edited by hand.
TEST(SettingsStore, OldAndEditedSettingsFilesStillLoad) {
    WindowSettings settings;
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    register_window_settings(settings);
    ImGui::LoadIniSettingsFromMemory(
        "[trovoplotter][Window]\nPos=10,20\nSize=800,600\nDefaultAttributes=1\n\n");
    EXPECT_EQ(settings.x, 10);
    EXPECT_EQ(settings.width, 800);
    EXPECT_TRUE(settings.default_attributes);
    EXPECT_EQ(settings.recent, RecentFiles{});
    ImGui::DestroyContext(context);

    WindowSettings edited;
    context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    register_window_settings(edited);
    // One empty entry and the same path twice must leave a single database.
    std::string text = "[trovoplotter][Window]\nRecentDbc=\nRecentDbc=/a.dbc\nRecentDbc=/a.dbc\n";
    // Twelve logs, /l0.asc to /l11.asc, go over the cap. The list is cut to recent_files_cap and
    // still begins with /l0.asc, so the surplus is dropped from the end.
    for (int i = 0; i < 12; ++i) {
        text += "RecentLog=/l";
        text += std::to_string(i);
        text += ".asc\n";
    }
    ImGui::LoadIniSettingsFromMemory(text.c_str());
    EXPECT_EQ(edited.recent.databases, std::vector<std::filesystem::path>{"/a.dbc"})
        << "empty and repeated entries are dropped";
    ASSERT_EQ(edited.recent.logs.size(), recent_files_cap);
    EXPECT_EQ(edited.recent.logs.front(), "/l0.asc");
    ImGui::DestroyContext(context);
}

// trovo reads the cache limit from the file the window writes, without ImGui: the section and the
// line must be the ones the window writes, and no other section's line counts.
TEST(SettingsStore, TheCacheLimitReadsBackWithoutTheWindow) {
    WindowSettings settings;
    settings.cache_limit = 7'000'000'000;
    std::string text;
    written_and_read(settings, &text);
    // Foreign sections with limits 1 and 2 are put before and after the window's own, so taking
    // the first or the last CacheLimit line in the file would give the wrong number.
    text = "[Panel][0000BEEF]\nCacheLimit=1\n\n" + text + "[trovoplotter][Other]\nCacheLimit=2\n";
    const testing::ScratchDirectory scratch("trovoplotter-settings-test-");
    const auto file = scratch.path() / "imgui.ini";
    std::ofstream(file) << text;
    EXPECT_EQ(remembered_cache_limit(file), 7'000'000'000u) << text;
    EXPECT_EQ(remembered_cache_limit(scratch.path() / "absent.ini"), std::nullopt);

    settings.cache_limit.reset();
    written_and_read(settings, &text);
    // Opening the stream again truncates the file, so the earlier limit of 7 billion is gone, and
    // a limit that is not set leaves nothing to read.
    std::ofstream(file) << text;
    EXPECT_EQ(remembered_cache_limit(file), std::nullopt) << "none before the first start";
}

TEST(SettingsStore, BrokenLinesAreIgnored) {
    WindowSettings geometry;
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    register_window_settings(geometry);
    // Each line breaks in its own way: text for a number, a negative width, a missing height, a
    // flag other than 0 or 1, a limit with a sign, with a unit or without digits. The values under
    // the other section are well formed, so they would show up if the section's name were not
    // checked.
    ImGui::LoadIniSettingsFromMemory(
        "[trovoplotter][Window]\nPos=abc\nSize=-5,10\nSize=7\nDefaultAttributes=2\n"
        "CacheLimit=-1\nCacheLimit=12GB\nCacheLimit=\n\n"
        "[trovoplotter][Other]\nPos=1,2\nDefaultAttributes=1\n");
    EXPECT_FALSE(geometry.x);
    EXPECT_FALSE(geometry.width);
    EXPECT_FALSE(geometry.default_attributes);
    EXPECT_FALSE(geometry.cache_limit);
    ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace trovoplotter
