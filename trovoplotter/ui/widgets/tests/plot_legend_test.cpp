// A plot's legend: entries that do not fit fold into a last row "+N more", which lists them all
// in a tooltip; dimmed entries in the dimmed text colour.
#include "../src/plot_legend.hpp"

#include "plot_test_support.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <string>
#include <vector>

namespace widgets {
namespace {

using namespace plot_test;

TEST(PlotLegend, EntriesThatDoNotFitFoldIntoALastRow) {
    struct Fold {
        std::size_t entries, rows, shown, hidden;
    } folds[] = {
        {0, 5, 0, 0},   {3, 5, 3, 0},   {5, 5, 5, 0},  {6, 5, 4, 2},
        {12, 3, 2, 10}, {12, 1, 0, 12}, {12, 0, 0, 0},
    };
    for (const Fold& f : folds) {
        const LegendFold fold = fold_legend(f.entries, f.rows);
        EXPECT_EQ(fold.shown, f.shown) << f.entries << " entries in " << f.rows << " rows";
        EXPECT_EQ(fold.hidden, f.hidden) << f.entries << " entries in " << f.rows << " rows";
    }
    // n rows 13 high with gaps of 3 and a padding of 3 take 3 + 16 n.
    struct Fit {
        float height;
        std::size_t rows;
    } fits[] = {{-5, 0}, {18.9f, 0}, {19, 1}, {66.9f, 3}, {67, 4}};
    for (const Fit& f : fits)
        EXPECT_EQ(legend_rows_that_fit(f.height, 13, 3, 3), f.rows) << f.height;
}

bool tooltip_shown() {
    const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
    return tooltip != nullptr && tooltip->Active;
}

TEST_F(PlotWidget, ALegendTallerThanItsPlotFoldsTheRestIntoARowThatListsThemAll) {
    std::vector<std::string> names;
    std::string all_names;
    for (int i = 0; i < 12; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "s%02d", i);
        names.push_back(name);
        all_names += name;
    }
    Observed o;
    const double hints[] = {0, 1};
    const auto draw_it = [&] {
        o = draw(
            1,
            [&](PlotContent& c) {
                for (std::size_t i = 0; i < names.size(); ++i) {
                    const PlotLineStyle style{.colour = IM_COL32(40, 40, 200 + int(i), 255),
                                              .dimmed = i == 1};
                    c.line(names[i], style, std::span<const PlotPoint>());
                }
            },
            hints, 0, 100);
    };
    frame(draw_it);
    const std::vector<DrawnChar> chars = drawn_chars(window_draw_list("plots"));
    const std::string text = drawn_text(window_draw_list("plots"));

    // The first entries in order, then a row for the rest; nothing of the rest is shown.
    std::size_t shown = 0;
    while (shown < names.size() && text.find(names[shown]) != std::string::npos) ++shown;
    ASSERT_GE(shown, 1u);
    ASSERT_LT(shown, names.size());
    for (std::size_t i = shown; i < names.size(); ++i)
        EXPECT_EQ(text.find(names[i]), std::string::npos);
    char more[32];  // "+N more" as read back: blanks draw nothing
    std::snprintf(more, sizeof more, "+%zumore", names.size() - shown);
    EXPECT_NE(text.find(names[shown - 1] + more), std::string::npos) << text;
    EXPECT_EQ(drawn_text(window_draw_list("plots"), ImGui::GetColorU32(ImGuiCol_TextDisabled)),
              "s01");

    // The folded row lies inside the data area, and resting on it lists every entry.
    const auto plus =
        std::find_if(chars.begin(), chars.end(), [](const DrawnChar& c) { return c.c == '+'; });
    ASSERT_NE(plus, chars.end());
    EXPECT_LE(plus->pos.y + ImGui::GetFontSize(), o.result.data_max.y);
    const auto first =
        std::find_if(chars.begin(), chars.end(), [](const DrawnChar& c) { return c.c == 's'; });
    move(ImVec2(first->pos.x + 2, first->pos.y + 4), draw_it);
    EXPECT_FALSE(tooltip_shown());
    move(ImVec2(plus->pos.x + 2, plus->pos.y + 4), draw_it);
    ASSERT_TRUE(tooltip_shown());
    const ImDrawList& tooltip = window_draw_list("##Tooltip_00");
    EXPECT_EQ(drawn_text(tooltip), all_names);
    EXPECT_EQ(drawn_text(tooltip, ImGui::GetColorU32(ImGuiCol_TextDisabled)), "s01");
}

}  // namespace
}  // namespace widgets
