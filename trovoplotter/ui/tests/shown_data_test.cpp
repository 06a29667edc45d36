// What the window shows and exports comes from the log shown, whichever way it came to be shown:
// a click on another log, a decode that finished, a DBC loaded, live capture starting and ending.
// A plotted series the shown data lacks stays in its plot, empty and marked, and fills again when
// data that has it is shown.
#include "frame_driver.hpp"

#include <trovoplotter/core/app/startup.hpp>
#include <trovoplotter/core/app/tree_requests.hpp>
#include <trovoplotter/core/plot_list/plot_list.hpp>
#include <trovoplotter/core/testing/app_fixture.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace trovoplotter {
namespace {

using testing::FrameDriver;
using ::testing::HasSubstr;
using ::testing::Not;
constexpr auto on_screen = FrameDriver::on_screen;

const NodeId engine_speed = NodeId::signal(291, 0);  // EngineData (0x123), unit rpm
const NodeId speed = NodeId::signal(416, 0);         // VehicleSpeed (0x1A0), unit km/h

class ShownData : public testing::AppFixture {
protected:
    void SetUp() override {
        // with.asc has both messages; without.asc lacks EngineData.
        with_ = write("with.asc",
                      "date Tue Mar 14 09:12:40 pm 2023\r\n"
                      "   0.010000 1  291  Rx   D 8 160 15 40 50 25 2 0 0\r\n"
                      "   0.020000 1  416  Rx   D 4 63 200 235 151\r\n"
                      "   0.030000 1  291  Rx   D 8 192 15 41 50 25 2 0 0\r\n");
        without_ = write("without.asc",
                         "date Tue Mar 14 09:12:40 pm 2023\r\n"
                         "   0.010000 1  416  Rx   D 4 10 20 30 40\r\n"
                         "   0.020000 1  416  Rx   D 4 11 21 31 41\r\n");
        load_dbc(ui.app, testing::demo_dbc);
        ui.frame({AddAsc{with_}});
        ui.frames_until_job_done();
        toggle_signal(ui.app, engine_speed);
        toggle_signal(ui.app, speed);
        ui.view.tab = SidePanelTab::Files;
        ui.frame();
    }

    const PlottedSeries& plotted(NodeId node) {
        return *find_plotted(ui.app.plots, SeriesKey::values_of(node));
    }
    std::string exported_csv() {
        const auto path = dir_ / "export.csv";
        ui.dialog.answers.push_back(path);
        ui.tap_key(GLFW_KEY_E, ImGuiKeyModFlags_Ctrl);
        ui.frame();
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path with_, without_;
    FrameDriver ui;
};

TEST_F(ShownData, AnotherLogShownLeavesNoPointOfTheFirstInAnyViewOrExport) {
    ASSERT_EQ(plotted(engine_speed).points.size(), 2u);
    ui.frame({AddAsc{without_}, SelectFile{1}});
    ui.frames_until_job_done();
    ui.frame();
    EXPECT_EQ(plotted(engine_speed).status, SeriesStatus::Absent);
    EXPECT_TRUE(plotted(engine_speed).points.empty());
    ASSERT_EQ(plotted(speed).points.size(), 2u);
    EXPECT_EQ(plotted(speed).points[0].time, 0.01) << "the other series comes from without.asc";

    // The legend says why, the cursor table reads nothing, the export has none of its rows.
    ui.view.cursors.a = 0.015;
    const std::string drawn = ui.frame_text();
    EXPECT_THAT(drawn, HasSubstr(on_screen("not in without.asc")))
        << "the legend says why it is empty";
    const std::string csv = exported_csv();
    EXPECT_THAT(csv, HasSubstr("VehicleSpeed.Speed,0.01,"));
    EXPECT_THAT(csv, Not(HasSubstr("EngineData.EngineSpeed")));

    // Back to the first log: the series fills again, in its place.
    ui.frame({SelectFile{0}});
    EXPECT_EQ(plotted(engine_speed).status, SeriesStatus::Ready);
    EXPECT_EQ(plotted(engine_speed).points.size(), 2u);
    EXPECT_THAT(exported_csv(), HasSubstr("EngineData.EngineSpeed,0.01,"));
}

TEST_F(ShownData, ADbcLoadedLeavesNothingOfTheOldDataUntilTheNewDecodeShowsIt) {
    ui.frame({LoadDbc{testing::demo_dbc}});
    EXPECT_TRUE(ui.app.pending_job);
    EXPECT_TRUE(plotted(engine_speed).points.empty()) << "decoded with the previous database";
    EXPECT_EQ(plotted(engine_speed).status, SeriesStatus::Absent);
    ui.frames_until_job_done();
    EXPECT_EQ(plotted(engine_speed).status, SeriesStatus::Ready);
    EXPECT_EQ(plotted(engine_speed).points.size(), 2u);
}

TEST_F(ShownData, LiveCaptureStartingAndEndingKeepsThePlotsOnTheLiveData) {
    auto [sender, receiver] = support::make_channel<LiveFrame>();
    start_live_capture(ui.app, std::move(receiver), RepaintHandle{});
    ui.frame();
    EXPECT_EQ(plotted(engine_speed).status, SeriesStatus::Absent);
    EXPECT_EQ(plotted(engine_speed).absence, "not in the live capture");
    EXPECT_TRUE(plotted(speed).points.empty()) << "nothing of with.asc";

    sender.send(trovo::CanFrame{0.5, 0x0F00, 291, 1, trovo::FrameFlags::None, 8});
    ui.frame();
    EXPECT_EQ(plotted(engine_speed).status, SeriesStatus::Ready);
    ASSERT_EQ(plotted(engine_speed).points.size(), 1u);
    EXPECT_EQ(plotted(engine_speed).points[0].time, 0.5);

    // The interface goes away: what was captured stays shown.
    { auto ended = std::move(sender); }
    ::testing::internal::CaptureStderr();
    ui.frame();
    ui.frame();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(plotted(engine_speed).points.size(), 1u);
    EXPECT_EQ(plotted(speed).status, SeriesStatus::Absent);
}

}  // namespace
}  // namespace trovoplotter
