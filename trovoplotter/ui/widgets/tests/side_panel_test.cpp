// The side panels keep their state in the ImGui context they are drawn in, and insist on
// begin/end pairs.
#include "headless_context.hpp"

#include <widgets/side_panel.hpp>

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <functional>

namespace {

// Runs `body` inside a frame and a window of the current context.
void in_frame(const std::function<void()>& body) {
    ImGui::NewFrame();
    ImGui::Begin("window");
    body();
    ImGui::End();
    ImGui::Render();
}

TEST(SidePanel, SizesBelongToTheContextTheyWereLoadedIn) {
    ImGui::SetCurrentContext(nullptr);
    ImGuiContext* first = widgets::headless::create_headless_context(ImVec2(800, 600));
    widgets::register_panel_settings();
    in_frame([] {
        char ini[64];
        std::snprintf(ini, sizeof ini, "[Panel][%08X]\nSize=321\n\n", ImGui::GetID("side"));
        ImGui::LoadIniSettingsFromMemory(ini);
    });

    // A second context, as the tests and benchmarks make them, starts with nothing of the first.
    ImGui::SetCurrentContext(nullptr);  // so that the new context is the one set up
    ImGuiContext* second = widgets::headless::create_headless_context(ImVec2(800, 600));
    widgets::register_panel_settings();
    in_frame([] { EXPECT_EQ(widgets::panel_size("side", 200.0f), 200.0f); });
    ImGui::DestroyContext(second);

    ImGui::SetCurrentContext(first);
    in_frame([] { EXPECT_EQ(widgets::panel_size("side", 200.0f), 321.0f); });
    ImGui::DestroyContext(first);
}

TEST(SidePanelDeathTest, AnEndWithoutItsBeginIsCaught) {
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are compiled out";
#else
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            ImGui::SetCurrentContext(nullptr);
            widgets::headless::create_headless_context(ImVec2(800, 600));
            in_frame([] {
                ImGui::BeginChild("child");  // what end_side_panel closes first
                widgets::end_side_panel();
            });
        },
        "without its begin");
#endif
}

}  // namespace
