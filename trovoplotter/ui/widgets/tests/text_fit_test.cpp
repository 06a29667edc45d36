// Middle elision: cut names keep their different ends, fit the width, and stay valid UTF-8.
#include <widgets/text_fit.hpp>

#include "headless_context.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <set>
#include <string>

namespace widgets {
namespace {

// Checks elide_middle() against text widths measured in a headless ImGui context, which lasts for
// one test. SetUp() opens a frame because CalcTextSize() needs the current font, and TearDown()
// ends that frame before destroying the context. The tests cut names to a width, then measure the
// result with width_of() and check its bytes with valid_utf8().
class TextFit : public testing::Test {
protected:
    void SetUp() override {
        context_ = headless::create_headless_context(ImVec2(800, 600));
        ImGui::NewFrame();
    }
    void TearDown() override {
        ImGui::EndFrame();
        ImGui::DestroyContext(context_);
    }
    static float width_of(const std::string& text) { return ImGui::CalcTextSize(text.c_str()).x; }
    ImGuiContext* context_ = nullptr;
};

// The lead byte gives the length, and the bytes after it must look like 10xxxxxx. The Greek letter
// below is CE 94: 0xCE >> 5 is 6, so two bytes.
bool valid_utf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80           ? 1
                                   : (c >> 5) == 0x6  ? 2
                                   : (c >> 4) == 0xE  ? 3
                                   : (c >> 3) == 0x1E ? 4
                                                      : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

TEST_F(TextFit, NamesThatDifferAtTheirEndStayApart) {
    const std::string names[] = {"WheelSpeedFL", "WheelSpeedFR", "WheelSpeedRL", "WheelSpeedRR"};
    // Narrower than the prefix the names share, so only their kept ends can tell them apart.
    const float width = width_of("WheelSpeed") * 0.9f;
    std::set<std::string> shown;
    for (const std::string& name : names) {
        const std::string cut = elide_middle(name, width);
        EXPECT_LE(width_of(cut), width) << cut;
        EXPECT_NE(cut.find("\u2026"), std::string::npos) << cut;
        shown.insert(cut);
    }
    EXPECT_EQ(shown.size(), 4u) << "each name still reads differently";
}

TEST_F(TextFit, FittingTextsStayWholeAndCutsFallBetweenCharacters) {
    EXPECT_EQ(elide_middle("Speed", width_of("Speed")), "Speed");
    EXPECT_EQ(elide_middle("", 0.0f), "");
    EXPECT_EQ(elide_middle("Speed", 1.0f), "\u2026");
    const std::string greek =
        "\u0394\u0394\u0394\u0394\u0394\u0394\u0394\u0394\u0394\u0394\u0394\u0394";
    for (float width = 5.0f; width < width_of(greek); width += 3.0f) {
        const std::string cut = elide_middle(greek, width);
        EXPECT_TRUE(valid_utf8(cut)) << width;
        // The ellipsis alone is the shortest cut, so its width is the limit when the requested
        // width is smaller.
        EXPECT_LE(width_of(cut), std::max(width, width_of("\u2026"))) << width;
    }
}

}  // namespace
}  // namespace widgets
